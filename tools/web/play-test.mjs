// Plays the browser build in headless Chromium: the scripted tour from the intro through the
// title and the Play button into the bedroom, its screenshots compared with the desktop build's at
// the same game times (same seed, same script, fixed frame time), then a touch drag through the
// DevTools protocol that must turn the view.
//   node --experimental-websocket tools/web/play-test.mjs WEB-BUILD DESKTOP-NIGHTCALL WORK-DIR
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const [webBuild, desktopGame, work] = process.argv.slice(2);
if (!work) {
  console.error('usage: play-test.mjs WEB-BUILD DESKTOP-NIGHTCALL WORK-DIR');
  process.exit(2);
}
const here = path.dirname(new URL(import.meta.url).pathname);
const tour = path.join(here, '..', 'offscreen-tour.jsonl');
// The intro, the title, the main menu, and the bedroom after the Play button.
const shotTimes = [3, 16.4, 18.6, 29.6];
// Mean difference per channel (of 255) allowed between the browser's rasteriser and the desktop's.
const maxMeanDifference = 6;
const timeoutMs = 10 * 60 * 1000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
let failures = 0;
const check = (ok, what) => {
  console.log(`${ok ? 'ok' : 'FAIL'}: ${what}`);
  if (!ok) failures += 1;
};

// --- PNG pictures: 8-bit RGB or RGBA, as the game and Chromium write them ---
function decodePng(bytes) {
  let offset = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('ascii', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const colour = body[9];
      if (body[8] !== 8 || (colour !== 2 && colour !== 6) || body[12] !== 0)
        throw new Error(`PNG: only 8-bit non-interlaced RGB or RGBA is read (bit depth ${body[8]}, colour ${colour})`);
      channels = colour === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += a;
      else if (filter === 2) value += b;
      else if (filter === 3) value += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        value += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = value & 255;
    }
  }
  return { width, height, channels, pixels };
}

// Mean absolute difference of the colour channels, 0 to 255.
function meanDifference(first, second) {
  if (first.width !== second.width || first.height !== second.height)
    throw new Error(`pictures of different sizes: ${first.width}x${first.height} and ${second.width}x${second.height}`);
  let sum = 0;
  const count = first.width * first.height;
  for (let i = 0; i < count; ++i)
    for (let k = 0; k < 3; ++k)
      sum += Math.abs(first.pixels[i * first.channels + k] - second.pixels[i * second.channels + k]);
  return sum / (count * 3);
}

// --- The DevTools protocol over node's WebSocket ---
class DevTools {
  constructor(socket) {
    this.socket = socket;
    this.next = 1;
    this.waiting = new Map();
    socket.addEventListener('message', (event) => {
      const message = JSON.parse(event.data);
      // The page's console and uncaught errors go to the log, to show why a page stalls.
      if (message.method === 'Runtime.consoleAPICalled') {
        const text = message.params.args.map((a) => a.value ?? a.description ?? '').join(' ');
        console.log(`page: ${text}`);
        if (text.startsWith('[error]')) pageError = text;
      }
      if (message.method === 'Log.entryAdded') console.log(`browser: ${message.params.entry.text}`);
      if (message.method === 'Runtime.exceptionThrown') {
        pageError = message.params.exceptionDetails.exception?.description ?? message.params.exceptionDetails.text;
        console.log(`page error: ${pageError}`);
      }
      const pending = this.waiting.get(message.id);
      if (!pending) return;
      this.waiting.delete(message.id);
      if (message.error) pending.reject(new Error(`${pending.method}: ${message.error.message}`));
      else pending.resolve(message.result);
    });
  }
  static async connect(url) {
    const socket = new WebSocket(url);
    await new Promise((resolve, reject) => {
      socket.addEventListener('open', resolve);
      socket.addEventListener('error', () => reject(new Error(`cannot connect to ${url}`)));
    });
    return new DevTools(socket);
  }
  send(method, params = {}) {
    const id = this.next++;
    this.socket.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject, method }));
  }
  async evaluate(expression) {
    const result = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (result.exceptionDetails) throw new Error(`${expression}: ${result.exceptionDetails.text}`);
    return result.result.value;
  }
}

// Set by an uncaught error in the page, which ends every wait.
let pageError = null;

async function waitFor(what, test) {
  const start = Date.now();
  for (;;) {
    if (pageError) throw new Error(`the page failed while waiting for ${what}`);
    const value = await test();
    if (value) return value;
    if (Date.now() - start > timeoutMs) throw new Error(`timed out waiting for ${what}`);
    await sleep(250);
  }
}

function desktopShots() {
  const folder = path.join(work, 'desktop');
  fs.mkdirSync(folder, { recursive: true });
  const args = ['--offscreen', '--gles', '--size', '1280x720', '--seed', '1', '--prefs', path.join(folder, 'prefs'),
                '--input', tour];
  for (const t of shotTimes) args.push('--screenshot', `${t}:${path.join(folder, `${t}.png`)}`);
  execFileSync(desktopGame, args, { stdio: ['ignore', 'ignore', 'inherit'] });
  return folder;
}

async function main() {
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  const reference = process.env.NC_DESKTOP_SHOTS ?? desktopShots();

  // The page and the tour are served from one folder.
  const site = path.join(work, 'site');
  fs.mkdirSync(path.join(site, 'qa'), { recursive: true });
  for (const name of ['nightcall.html', 'nightcall.js', 'nightcall.wasm', 'nightcall.data'])
    fs.symlinkSync(path.resolve(webBuild, name), path.join(site, name));
  fs.copyFileSync(tour, path.join(site, 'qa', 'tour.jsonl'));
  const server = spawn('python3', [path.join(here, 'serve.py'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const served = await new Promise((resolve) => server.stdout.once('data', (line) => resolve(String(line))));
  const origin = served.match(/http:\/\/127\.0\.0\.1:\d+/)[0];

  const profile = path.join(work, 'chromium');
  const browser = spawn('chromium', ['--headless', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--autoplay-policy=no-user-gesture-required', '--window-size=1280,720', '--remote-debugging-port=0',
    `--user-data-dir=${profile}`, 'about:blank'], { stdio: 'ignore' });
  try {
    const portFile = path.join(profile, 'DevToolsActivePort');
    await waitFor('Chromium', () => fs.existsSync(portFile) && fs.readFileSync(portFile, 'utf8').includes('\n'));
    const port = fs.readFileSync(portFile, 'utf8').split('\n')[0];
    const pages = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
    const page = await DevTools.connect(pages.find((p) => p.type === 'page').webSocketDebuggerUrl);
    await page.send('Runtime.enable');
    await page.send('Log.enable');
    await page.send('Emulation.setDeviceMetricsOverride', { width: 1280, height: 720, deviceScaleFactor: 1, mobile: true });
    await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });

    const args = ['--dt', String(1 / 60), '--seed', '1', '--size', '1280x720', '--prefs', '/qa/prefs',
                  '--input', '/qa/tour.jsonl', '--trace', '/qa/trace.jsonl', '--watch', 'FirstPersonController.canLook'];
    for (const t of shotTimes) args.push('--screenshot', `${t}:/qa/${t}.png`);
    const query = args.map((a) => `arg=${encodeURIComponent(a)}`).join('&') + '&file=qa/tour.jsonl';
    await page.send('Page.navigate', { url: `${origin}/nightcall.html?${query}` });
    const firstFrameMs = await waitFor('the first frame', () => page.evaluate('typeof Module !== "undefined" && Module.firstFrameMs'));
    console.log(`first frame ${(firstFrameMs / 1000).toFixed(1)} s after the page was opened`);

    for (const t of shotTimes) {
      const file = `/qa/${t}.png`;
      await waitFor(`the screenshot at ${t} s`, () => page.evaluate(`FS.analyzePath(${JSON.stringify(file)}).exists`));
      await sleep(200);
      const base64 = await page.evaluate(`(() => {
        const bytes = FS.readFile(${JSON.stringify(file)});
        let text = '';
        for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode(...bytes.subarray(i, i + 8192));
        return btoa(text);
      })()`);
      fs.writeFileSync(path.join(work, `web-${t}.png`), Buffer.from(base64, 'base64'));
      const difference = meanDifference(decodePng(fs.readFileSync(path.join(work, `web-${t}.png`))),
                                        decodePng(fs.readFileSync(path.join(reference, `${t}.png`))));
      check(difference <= maxMeanDifference, `the page at ${t} s matches the desktop (mean difference ${difference.toFixed(2)})`);
    }

    // The bedroom: once the player may look round, a finger dragged across the look zone turns the view.
    await waitFor('the player to look round', async () =>
      (await page.evaluate('FS.analyzePath("/qa/trace.jsonl").exists ? FS.readFile("/qa/trace.jsonl", {encoding: "utf8"}) : ""'))
        .split('\n').some((line) => line.includes('"FirstPersonController.canLook"') && line.includes('"value":true')));
    const capture = async () => decodePng(Buffer.from((await page.send('Page.captureScreenshot', { format: 'png' })).data, 'base64'));
    const before = await capture();
    await sleep(500);
    const still = await capture();
    const touch = (type, x) => page.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y: 360, id: 1 }] });
    await touch('touchStart', 1000);
    for (let x = 1000; x >= 700; x -= 20) {
      await touch('touchMove', x);
      await sleep(30);
    }
    await touch('touchEnd', 700);
    await sleep(500);
    const after = await capture();
    const noise = meanDifference(before, still);
    const turned = meanDifference(still, after);
    check(turned > Math.max(4 * noise, 3), `a touch drag turns the view (difference ${turned.toFixed(2)}, still ${noise.toFixed(2)})`);
  } finally {
    browser.kill();
    server.kill();
  }
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((error) => {
  console.error(`play-test: ${error.message}`);
  process.exit(1);
});
