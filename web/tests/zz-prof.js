const b = require('./browser.js');
(async () => {
  const { server, url } = await b.startServer();
  const ctx = await b.launch(b.freshProfile());
  const page = ctx.pages()[0];
  const cdp = await ctx.newCDPSession(page);
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
  await cdp.send('Profiler.start');
  await page.goto(url);
  await page.waitForFunction(() => arrowdashPage.firstFrameMs !== null, null, { timeout: 60000 });
  console.log('ff', await page.evaluate(() => arrowdashPage.firstFrameMs));
  const { profile } = await cdp.send('Profiler.stop');
  const byId = new Map(profile.nodes.map(n => [n.id, n]));
  const parent = new Map(); for (const n of profile.nodes) for (const c of (n.children || [])) parent.set(c, n.id);
  const dt = profile.timeDeltas; const total = new Map(); const self = new Map();
  profile.samples.forEach((id, i) => {
    const t = dt[i] || 0; const seen = new Set();
    const n0 = byId.get(id); const k0 = n0.callFrame.functionName; self.set(k0, (self.get(k0) || 0) + t);
    for (let cur = id; cur !== undefined; cur = parent.get(cur)) { const k = byId.get(cur).callFrame.functionName; if (seen.has(k)) continue; seen.add(k); total.set(k, (total.get(k) || 0) + t); }
  });
  console.log('--- inclusive'); console.log([...total].sort((a, b) => b[1] - a[1]).slice(0, 45).map(([k, t]) => `${(t / 1000).toFixed(0)} ms ${k.slice(0, 100)}`).join('\n'));
  console.log('--- self'); console.log([...self].sort((a, b) => b[1] - a[1]).slice(0, 20).map(([k, t]) => `${(t / 1000).toFixed(0)} ms ${k.slice(0, 100)}`).join('\n'));
  await ctx.close(); server.close(); b.removeProfiles();
})();
