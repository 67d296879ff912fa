/*
 * Holds the whole boards page, with markup, style and script, as one string and returns it by
 * reference. In the browser the script keeps the chosen kind, level and assisted flag in `state`;
 * a control changes `state` and calls load(), which also runs once at the start. load() turns
 * `state` into a title and a request, then rebuilds the list from the JSON reply. With kind
 * "score" and level 7 it asks for /v1/boards/score-7?top=50&assisted=0, while "highest" has no
 * level in its name. A failed request or an error reply empties the list and shows the error note.
 */
#include "board/page.hpp"

namespace engine::board {

// The game's card look: white cards with dark ink on the night-blue field, the amber accent, the green of
// "go"; one column that fits a phone. Names go in with textContent, never as markup.
const std::string& boardPage() {
    // Built on the first call and kept, with initialization that C++ makes safe across threads.
    // The raw literal ends only at its closing delimiter with the HTML tag, so quotes and
    // backslashes need no escapes, but whatever is written inside, comments included, becomes part
    // of the page. In the script, the click listener on the tab bar acts only on elements with
    // data-kind, so the level list and the Assisted button pass through it to their own listeners.
    // Its highlight loop is limited to data-kind as well, which lets the Assisted button stay lit
    // when the tab changes.
    static const std::string page = R"HTML(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>arrowdash boards</title>
<style>
  :root { --ink: #292e42; --card: #f7f7ff; --accent: #ffbd38; --go: #4dc773; --field: #1b2340; }
  * { box-sizing: border-box; }
  body { margin: 0; min-height: 100vh; background: linear-gradient(#2b3a6b, var(--field));
         font-family: "DejaVu Sans", Verdana, sans-serif; color: var(--ink); }
  main { max-width: 34rem; margin: 0 auto; padding: 1.2rem 0.8rem 3rem; }
  h1 { color: #fff; text-align: center; font-size: 2rem; margin: 0.4rem 0 1rem; letter-spacing: 0.04em; }
  .card { background: var(--card); border-radius: 1.2rem; padding: 1rem 1rem 1.2rem;
          box-shadow: 0 0.4rem 1.2rem rgba(0,0,0,0.35); }
  .tabs { display: flex; gap: 0.4rem; flex-wrap: wrap; margin-bottom: 0.8rem; }
  button, select { font: inherit; border: 0; border-radius: 0.8rem; padding: 0.55rem 0.9rem; cursor: pointer;
                   background: #e3e5f2; color: var(--ink); font-weight: bold; }
  button.on { background: var(--accent); }
  select { background: #e3e5f2; }
  h2 { margin: 0.2rem 0 0.6rem; font-size: 1.3rem; }
  ol { list-style: none; margin: 0; padding: 0; }
  li { display: grid; grid-template-columns: 3rem 1fr auto; align-items: center; gap: 0.5rem;
       padding: 0.55rem 0.6rem; border-radius: 0.7rem; }
  li:nth-child(odd) { background: #eceef8; }
  li .rank { font-weight: bold; text-align: right; }
  li .value { font-weight: bold; }
  li:nth-child(1) .rank { color: #c98a00; }
  .empty, .error { text-align: center; padding: 1.2rem 0; }
  .error { color: #b3261e; }
  footer { color: #c9cfe6; text-align: center; margin-top: 1rem; font-size: 0.85rem; }
</style>
</head>
<body>
<main>
  <h1>arrowdash</h1>
  <div class="card">
    <div class="tabs" id="tabs">
      <button data-kind="highest" class="on">Highest level</button>
      <button data-kind="score">Best score</button>
      <button data-kind="diamonds">Most diamonds</button>
      <select id="level" aria-label="Level" hidden></select>
      <button id="assisted" aria-pressed="false">Assisted</button>
    </div>
    <h2 id="title">Highest level</h2>
    <ol id="rows"></ol>
    <div id="note" class="empty">Loading…</div>
  </div>
  <footer>Every entry is a run the board played again itself.</footer>
</main>
<script>
"use strict";
const state = { kind: "highest", level: 1, assisted: false };
const level = document.getElementById("level");
for (let n = 1; n <= 144; ++n) level.add(new Option("Level " + n, String(n)));
function boardName() { return state.kind === "highest" ? "highest" : state.kind + "-" + state.level; }
function title() {
  const what = { highest: "Highest level", score: "Best score", diamonds: "Most diamonds" }[state.kind];
  return (state.kind === "highest" ? what : what + ", level " + state.level) + (state.assisted ? " (assisted)" : "");
}
async function load() {
  document.getElementById("title").textContent = title();
  const rows = document.getElementById("rows"), note = document.getElementById("note");
  note.className = "empty"; note.textContent = "Loading…";
  try {
    const reply = await fetch("/v1/boards/" + boardName() + "?top=50&assisted=" + (state.assisted ? 1 : 0));
    const body = await reply.json();
    if (!reply.ok) throw new Error(body.message || reply.statusText);
    rows.replaceChildren();
    for (const row of body.rows) {
      const li = document.createElement("li");
      for (const [cls, text] of [["rank", row.rank + "."], ["name", row.name], ["value", row.value]]) {
        const span = document.createElement("span"); span.className = cls; span.textContent = text; li.append(span);
      }
      rows.append(li);
    }
    note.textContent = body.rows.length ? "" : "No runs on this board yet.";
  } catch (e) {
    rows.replaceChildren(); note.className = "error"; note.textContent = "The board cannot be reached right now.";
  }
}
document.getElementById("tabs").addEventListener("click", (event) => {
  const kind = event.target.dataset && event.target.dataset.kind;
  if (!kind) return;
  state.kind = kind;
  for (const b of document.querySelectorAll("[data-kind]")) b.classList.toggle("on", b.dataset.kind === kind);
  level.hidden = kind === "highest";
  load();
});
level.addEventListener("change", () => { state.level = Number(level.value); load(); });
document.getElementById("assisted").addEventListener("click", (event) => {
  state.assisted = !state.assisted;
  event.target.classList.toggle("on", state.assisted);
  event.target.setAttribute("aria-pressed", String(state.assisted));
  load();
});
load();
</script>
</body>
</html>
)HTML";
    // The reference points at the static string above, so it stays valid after the call and
    // repeated calls hand out the same text without copying it.
    return page;
}

}  // namespace engine::board
