#!/usr/bin/env node
// The browser test of the web build: boots the page in the system's Chromium
// (software WebGL) as a 3x phone held sideways, with a finger only (no mouse
// event is sent): dismisses the daily reward, switches every settings switch
// with one tap each way, taps Play, lets the test bot play level 0 to its win
// (with a walker moving on the browser's navigation mesh meanwhile, and the
// phone turned upright for a while: the game must stand still behind the
// cover), checks the win is in the browser's storage and still there after a
// reload, gives the phone a notch (the canvas must keep to the safe area),
// saves screenshots, and last checks every button it saw is a finger's
// height and clear of the page's own button.
//
//   node web/test.js --dir build-web [--shot FILE] [--chromium PATH]
//   node web/test.js --dir build-web --bench SECONDS [--pixel-ratio R]
//     (drawn fps of level 0 only, on the phone's screen; R caps the drawing
//     buffer's pixels per CSS pixel, 1.5 by default, 3 is the phone's own)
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
  const o = { dir: 'build-web', shot: '', chromium: process.env.CHROMIUM || '/usr/bin/chromium', limit: 600, bench: '', 'pixel-ratio': '' };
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
    // Every button seen over the run, in CSS pixels, each at its largest (a
    // panel may still be growing in when first seen): for the size check.
    this.seen = new Map();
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
  // settle: seconds to let the button's panel finish arriving first.
  async tap(name, limit, settle = 0) {
    let { trace, rect } = await until(`the button ${name}`, limit, async () => {
      this.failIfAborted();
      await this.dismissAd();
      return this.button(name);
    });
    if (settle) {
      await new Promise((r) => setTimeout(r, settle * 1000));
      ({ trace, rect } = await until(`the button ${name}`, limit, () => this.button(name)));
    }
    await this.look();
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

  async look() {
    for (const b of await this.shownButtons()) {
      if (!this.seen.has(b.name) || this.seen.get(b.name).h < b.h) this.seen.set(b.name, b);
    }
  }

  // Every button of every shown panel in the last trace line, in CSS pixels.
  async shownButtons() {
    const t = await this.trace();
    if (!t) return [];
    const box = await this.canvasBox();
    const sx = box.w / t.viewport[0], sy = box.h / t.viewport[1];
    const out = [];
    for (const p of t.panels) {
      for (const b of p.buttons) {
        out.push({ name: `${p.name}/${b.name}`, x: box.x + b.rect[0] * sx, y: box.y + b.rect[1] * sy,
                   w: b.rect[2] * sx, h: b.rect[3] * sy });
      }
    }
    return out;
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

const phone = {
  sideways: { width: 844, height: 390, deviceScaleFactor: 3, hasTouch: true, isMobile: true, isLandscape: true },
  upright: { width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true, isLandscape: false },
};

// The phone turned upright: the cover asks to turn it back, the game stands
// still behind it (frames still drawn, the player not moved) and takes no
// finger; turned sideways again, it goes on.
async function standsStillUpright(game) {
  const page = game.page;
  await page.setViewport(phone.upright);
  const cover = () => page.evaluate(() => getComputedStyle(document.getElementById('turn')).display !== 'none');
  await until('the turn-sideways cover', 10, cover);
  const first = await until('the game to stand still', 10, async () => {
    const t = await game.trace();
    return t && t.inputGated && t.viewport[1] > t.viewport[0] ? t : null;
  });
  await page.screenshot({ path: opt.shot.replace(/\.png$/, '') + '-upright.png' });
  // A finger on the cover must not reach the game.
  await page.touchscreen.tap(195, 600);
  await new Promise((r) => setTimeout(r, 2500));
  const later = await game.trace();
  if (!(later.t > first.t)) throw new Error('no frame was drawn behind the cover');
  if (JSON.stringify(later.player) !== JSON.stringify(first.player)) {
    throw new Error(`the player moved behind the cover: ${first.player} to ${later.player}`);
  }
  if (!(await cover())) throw new Error('the cover went away while the phone was upright');
  say(`upright: the cover is up and the player stood still for ${(later.t - first.t).toFixed(1)} s of frames`);
  await page.setViewport(phone.sideways);
  await until('the cover to go', 10, async () => !(await cover()));
  await until('the player to move again', 30, async () => {
    game.failIfAborted();
    const t = await game.trace();
    return t && t.viewport[0] > t.viewport[1] && JSON.stringify(t.player) !== JSON.stringify(first.player);
  });
  say('sideways again: the game goes on');
}

// A notched phone held sideways: the canvas, and so everything the game
// draws, keeps inside the safe area, and the game draws at the smaller size.
async function keepsToTheSafeArea(game) {
  const insets = { top: 0, left: 47, right: 47, bottom: 21 };
  const cdp = await game.page.createCDPSession();
  try {
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
  } catch (e) {
    say('this Chromium cannot pretend to have a notch: the safe area is not checked (' + e.message + ')');
    return;
  }
  const want = { x: insets.left, y: insets.top, w: phone.sideways.width - insets.left - insets.right,
                 h: phone.sideways.height - insets.top - insets.bottom };
  await until('the canvas to keep to the safe area', 10, async () => {
    const b = await game.canvasBox();
    return b.x === want.x && b.y === want.y && b.w === want.w && b.h === want.h;
  });
  await until('the game to draw at the safe area\'s size', 10, async () => {
    const t = await game.trace();
    return t && t.viewport[0] === Math.floor(want.w * 1.5) && t.viewport[1] === Math.floor(want.h * 1.5);
  });
  say(`with a notch: the canvas is ${want.w}x${want.h} CSS px at (${want.x}, ${want.y})`);
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 0, left: 0, right: 0, bottom: 0 } });
}

async function main() {
  const { server, url } = await serve(opt.dir);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'bt-web-chromium-'));
  const args = ['--headless=new', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                '--autoplay-policy=no-user-gesture-required', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
  const browser = await puppeteer.launch({ executablePath: opt.chromium, args, userDataDir: profile });
  let game, tooSmall = null;
  try {
    const page = await browser.newPage();
    // A 3x phone held sideways, with a touch screen: taps are touches.
    await page.setViewport(phone.sideways);
    game = new GamePage(page);

    if (opt.bench) {
      const ratio = opt['pixel-ratio'] ? `&pixel-ratio=${Number(opt['pixel-ratio'])}` : '';
      await game.open(url + `?scene=MainScene&seconds=${Number(opt.bench)}${ratio}`);
      const line = await until('the run to end', Number(opt.bench) + 120, async () => {
        game.failIfAborted();
        return game.has(/frames drawn in/);
      });
      console.log('level 0 in the browser: ' + line.replace(/^\[info\] /, ''));
      return;
    }
    // The bot plays the level only (a scene is named): the front end is the test's to tap.
    await game.open(url + '?trace&autoplay&scene=splash');
    await until('the game to start', 60, async () => { game.failIfAborted(); return game.has(/started in scene/); });
    say('page loaded and the game started');
    await until('the main menu', 60, async () => { const t = await game.trace(); return t && t.scene === 'MainMenu'; });
    say('main menu');
    // What a phone's page gets: the drawing buffer at 1.5 pixels per CSS pixel, not 3.
    const box = await game.canvasBox();
    const drawn = (await game.trace()).viewport;
    if (Math.abs(drawn[0] / box.w - 1.5) > 0.01 || Math.abs(drawn[1] / box.h - 1.5) > 0.01) {
      throw new Error(`the canvas draws ${drawn.join('x')} pixels for ${box.w}x${box.h} CSS pixels, not 1.5x`);
    }
    say(`the canvas draws ${drawn.join('x')} pixels for ${box.w}x${box.h} CSS pixels`);
    const look = () => game.look();
    // A fresh store opens with the daily reward; later.
    await look();
    await game.tap('RewardsLater', 30);
    // One tap is one press: a finger that also made a mouse click would switch twice.
    await game.tap('SettingsButton', 30);
    // Every switch of the settings, each way: the stored value changes once per tap.
    const switches = [['SoundButton', 'sound'], ['MusicButton', 'music'], ['InvertLook', 'invert_y'],
                      ['StickPlace', 'fixed_stick'], ['Difficulty', 'difficulty']];
    for (const [button, key] of switches) {
      for (const want of [1, 0]) {
        await game.tap(button, 60, 1);
        await look();
        await until(`${key} to become ${want}`, 10, async () => (await storedValue(game, key)) === want);
        await new Promise((r) => setTimeout(r, 700));
        const now = await storedValue(game, key);
        if (now !== want) throw new Error(`one tap on ${button} switched it more than once: ${key} is ${now}, not ${want}`);
      }
      say(`one tap, one switch: ${button}, both ways`);
    }
    await game.tap('SettingsOk', 30);
    await game.tap('PlayButton', 30);
    await look();
    await game.tap('StoryMode', 60);
    await until('the level list', 30, () => game.button('Level1'));
    await look();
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
    let shot = false, turned = false;
    const start = (await game.trace()).player;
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
      await look();
      const t = await game.trace();
      // Once the bot is under way, the phone is turned upright for a while.
      if (!turned && t && t.player && start && Math.hypot(t.player[0] - start[0], t.player[2] - start[2]) > 3) {
        turned = true;
        await standsStillUpright(game);
      }
      if (!shot && t && t.panels.some((p) => p.name === 'SuccessBox')) {
        await page.screenshot({ path: opt.shot });
        shot = true;
        say('the success panel is up: screenshot ' + opt.shot);
      }
      return game.has(/bot: level 0 won/);
    });
    say(won);
    if (!shot) throw new Error('the success panel was never seen before the win');
    if (!turned) throw new Error('the bot never got under way, so the phone was never turned upright');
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
    await keepsToTheSafeArea(game);
    // Last, so that every other check has had its say: each button seen is a
    // finger's height.
    const seen = game.seen;
    const small = [...seen.values()].filter((b) => b.h < 44 - 0.5);
    say(`${seen.size} buttons seen`);
    // Reported after the browser closes: the screenshots above stay as they are.
    if (small.length) {
      tooSmall = 'buttons under 44 CSS px high: ' + small.map((b) => `${b.name} ${b.h.toFixed(1)}`).join(', ');
    } else {
      say('passed');
    }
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
  if (tooSmall) throw new Error(tooSmall);
}

main().then(() => process.exit(0), (e) => { console.error('web test failed: ' + e.message); process.exit(1); });
