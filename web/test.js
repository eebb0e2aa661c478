#!/usr/bin/env node
// The browser test of the web build: boots the page in the system's Chromium
// (software WebGL), dismisses the daily reward and taps Play with a finger,
// lets the test bot play level 0 to its win (with a walker moving on the
// browser's navigation mesh meanwhile), checks the win is in the
// browser's storage and still there after a reload, and saves a screenshot.
//
//   node web/test.js --dir build-web [--shot FILE] [--chromium PATH]
//   node web/test.js --dir build-web --bench SECONDS   (drawn fps of level 0 only)
//
// The page's state comes from the game's trace (?trace): the scene, the level
// and every shown panel's buttons with their rectangles, which is where the
// taps go. Exit code 0 when every step passed.
'use strict';

const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

function options() {
  const o = { dir: 'build-web', shot: '', chromium: process.env.CHROMIUM || '/usr/bin/chromium', limit: 600, bench: '' };
  const a = process.argv.slice(2);
  for (let i = 0; i < a.length; i += 2) {
    const k = a[i].replace(/^--/, '');
    if (!(k in o)) throw new Error('unknown option ' + a[i]);
    o[k] = a[i + 1];
  }
  if (!o.shot) o.shot = path.join(o.dir, 'web-test.png');
  return o;
}

const opt = options();
const started = Date.now();
const seconds = () => ((Date.now() - started) / 1000).toFixed(1);
const say = (m) => console.log(`[${seconds()} s] ${m}`);

function serve(dir) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(__dirname, 'serve.py'), '--dir', dir, '--port', '0', '--quiet'],
                         { stdio: ['ignore', 'pipe', 'inherit'] });
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error('the server ended with ' + code)));
    server.stdout.on('data', (d) => {
      const m = String(d).match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) resolve({ server, url: m[0] });
    });
  });
}

// Polls `probe` (in node) until it returns something, or fails after `limit` seconds.
async function until(what, limit, probe) {
  const end = Date.now() + limit * 1000;
  for (;;) {
    const v = await probe();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out after ${limit} s waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 250));
  }
}

class GamePage {
  constructor(page) {
    this.page = page;
    this.log = [];
    page.on('console', (m) => this.log.push(m.text()));
    page.on('pageerror', (e) => this.log.push('page error: ' + (e.stack || e.message)));
  }

  async open(url) {
    this.log = [];
    await this.page.goto(url, { waitUntil: 'load' });
  }

  // The last line of the game's trace, or null before the first.
  async trace() {
    const text = await this.page.evaluate(() => {
      try { return Module.FS.readFile('/trace.jsonl', { encoding: 'utf8' }); } catch (e) { return ''; }
    });
    const lines = text.trim().split('\n').filter(Boolean);
    return lines.length ? JSON.parse(lines[lines.length - 1]) : null;
  }

  async button(name) {
    const t = await this.trace();
    if (!t) return null;
    for (const p of t.panels) for (const b of p.buttons) if (b.name === name) return { trace: t, rect: b.rect };
    return null;
  }

  // A finger tap on the middle of a button, from the drawable's pixels to the page's.
  async tap(name, limit) {
    const { trace, rect } = await until(`the button ${name}`, limit, async () => {
      this.failIfAborted();
      await this.dismissAd();
      return this.button(name);
    });
    const box = await this.canvasBox();
    const sx = box.w / trace.viewport[0], sy = box.h / trace.viewport[1];
    await this.page.touchscreen.tap(box.x + (rect[0] + rect[2] / 2) * sx, box.y + (rect[1] + rect[3] / 2) * sy);
    say(`tapped ${name}`);
  }

  // A full-screen test ad closes with its X in the top right corner once its
  // countdown has run; until then a tap there does nothing.
  async dismissAd() {
    const t = await this.trace();
    if (!t) return;
    const ad = t.ads.find((a) => a.rect[2] >= t.viewport[0] && a.rect[3] >= t.viewport[1]);
    if (!ad || Date.now() - (this.lastAdTap || 0) < 1000) return;
    this.lastAdTap = Date.now();
    const box = await this.canvasBox();
    const sx = box.w / t.viewport[0], sy = box.h / t.viewport[1];
    await this.page.touchscreen.tap(box.x + (t.viewport[0] - 48) * sx, box.y + 48 * sy);
    say(`tapped the X of "${ad.name}"`);
  }

  async canvasBox() {
    return this.page.evaluate(() => {
      const r = Module.canvas.getBoundingClientRect();
      return { x: r.left, y: r.top, w: r.width, h: r.height };
    });
  }

  has(pattern) { return this.log.find((l) => pattern.test(l)); }

  failIfAborted() {
    const bad = this.has(/page error|Aborted|bot: .*(lost|longer)/);
    if (bad) throw new Error(bad);
  }

  async file(p) {
    return this.page.evaluate((p) => {
      try { return Array.from(Module.FS.readFile(p)); } catch (e) { return null; }
    }, p);
  }
}

// The stored value of a key, read by the sqlite3 tool from the files the page holds.
async function storedValue(game, key) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'bt-web-prefs-'));
  try {
    for (const suffix of ['', '-wal']) {
      const bytes = await game.file('/data/prefs.sqlite3' + suffix);
      if (bytes) fs.writeFileSync(path.join(dir, 'prefs.sqlite3' + suffix), Buffer.from(bytes));
    }
    if (!fs.existsSync(path.join(dir, 'prefs.sqlite3'))) return null;
    const out = execFileSync('sqlite3', [path.join(dir, 'prefs.sqlite3'), `select value from prefs where key='${key}'`]);
    const text = String(out).trim();
    return text === '' ? null : Number(text);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

async function main() {
  const { server, url } = await serve(opt.dir);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'bt-web-chromium-'));
  const args = ['--headless=new', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                '--autoplay-policy=no-user-gesture-required', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
  const browser = await puppeteer.launch({ executablePath: opt.chromium, args, userDataDir: profile });
  let game;
  try {
    const page = await browser.newPage();
    // A phone-sized landscape screen with a touch screen: taps are touches.
    await page.setViewport({ width: 960, height: 540, hasTouch: true, isLandscape: true });
    game = new GamePage(page);

    if (opt.bench) {
      await game.open(url + `?scene=MainScene&seconds=${Number(opt.bench)}`);
      const line = await until('the run to end', Number(opt.bench) + 120, async () => {
        game.failIfAborted();
        return game.has(/frames drawn in/);
      });
      console.log('level 0 in the browser: ' + line.replace(/^\[info\] /, ''));
      return;
    }
    await game.open(url + '?trace&autoplay');
    await until('the game to start', 60, async () => { game.failIfAborted(); return game.has(/started in scene/); });
    say('page loaded and the game started');
    await until('the main menu', 60, async () => { const t = await game.trace(); return t && t.scene === 'MainMenu'; });
    say('main menu');
    // A fresh store opens with the daily reward; later, then Play.
    await game.tap('RewardsLater', 30);
    await game.tap('PlayButton', 30);
    await game.tap('StoryMode', 60);
    await game.tap('Level1', 30);  // the first story level, level 0
    await until('the game scene', 120, async () => {
      game.failIfAborted();
      await game.dismissAd();
      const t = await game.trace();
      return t && t.scene === 'MainScene' && t.level !== null;
    });
    say('in the game scene, level ' + (await game.trace()).level);
    if ((await storedValue(game, 'SavedLevel')) >= 1) throw new Error('level 1 was open before the bot played');
    // The run ends with the win, so the screenshot is taken while the success
    // panel is up, in the second before the progress is written.
    let shot = false;
    // Navigation in the page: some walker on the mesh covers ground between two looks.
    let walked = 0, lastWalkers = null, lastLook = 0;
    const won = await until('the bot to win level 0', Number(opt.limit), async () => {
      game.failIfAborted();
      await game.dismissAd();
      if (Date.now() - lastLook >= 1000) {
        lastLook = Date.now();
        const now = await page.evaluate(() => (Module.navWalkers ? Module.navWalkers() : []));
        if (lastWalkers) {
          for (const p of now) {
            const d = Math.min(...lastWalkers.map((q) => Math.hypot(p[0] - q[0], p[2] - q[2])), Infinity);
            if (d !== Infinity) walked = Math.max(walked, d);
          }
        }
        lastWalkers = now;
      }
      const t = await game.trace();
      if (!shot && t && t.panels.some((p) => p.name === 'SuccessBox')) {
        await page.screenshot({ path: opt.shot });
        shot = true;
        say('the success panel is up: screenshot ' + opt.shot);
      }
      return game.has(/bot: level 0 won/);
    });
    say(won);
    if (!shot) throw new Error('the success panel was never seen before the win');
    if (!(walked > 1.0)) throw new Error('no walker moved on the navigation mesh during the level');
    say(`a walker on the navigation mesh moved up to ${walked.toFixed(1)} m between two looks a second apart`);
    // The win's commit syncs the data folder to IndexedDB; wait for that copy to finish.
    const asked = await page.evaluate(() => Module.syncRequests);
    if (!asked) throw new Error('the game never synced its data folder');
    await until('the data folder to be saved', 30, () => page.evaluate((n) => Module.syncedRequests >= n, asked));
    const before = await storedValue(game, 'SavedLevel');
    if (!(before >= 1)) throw new Error('the win is not stored: SavedLevel is ' + before);
    say(`stored: SavedLevel ${before}, saved to IndexedDB`);

    await game.open(url + '?trace');
    await until('the game to start again', 60, async () => { game.failIfAborted(); return game.has(/started in scene/); });
    const after = await storedValue(game, 'SavedLevel');
    if (after !== before) throw new Error(`after a reload SavedLevel is ${after}, was ${before}`);
    say(`after a reload: SavedLevel ${after}`);
    say('passed');
  } catch (e) {
    if (game) {
      console.error(game.log.slice(-40).join('\n'));
      const t = await game.trace().catch(() => null);
      if (t) console.error('last trace line: ' + JSON.stringify({ t: t.t, scene: t.scene, level: t.level, ads: t.ads, panels: t.panels }).slice(0, 600));
      await game.page.screenshot({ path: opt.shot }).catch(() => {});
    }
    throw e;
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().then(() => process.exit(0), (e) => { console.error('web test failed: ' + e.message); process.exit(1); });
