// The file-sharing page in headless Chromium against the real server (VornShareServe),
// both on 127.0.0.1 only. Run by ctest as `node --test`; VORN_SHARE_SERVE names the tool.
import { after, afterEach, before, beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import { chromium } from "playwright-core";

const HOSTILE_SCRIPT = "<script>alert(1)<script>.txt"; // a file name holds no "/"
const HOSTILE_IMAGE = "<img src=x onerror=alert(2)>.html";
const QUOTES_AND_URL_SIGNS = `say "hi" & it's 100% #1?.txt`;
const UNICODE = "naïve café.txt";
const LIVE = "Live & Loud #2";
const FIXED_DATE = new Date("2026-03-14T15:09:26.000Z");

let root;
let server;
let origin;
let browser;
let context;
let page;
let problems; // page errors, dialogs and refusals by the content security policy

function findOnPath(name) {
  for (const folder of (process.env.PATH || "").split(path.delimiter)) {
    const candidate = path.join(folder, name);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch {
      // keep looking
    }
  }
  throw new Error(`${name} is not on PATH (scripts/setup installs it)`);
}

function write(relative, content, date = null) {
  const file = path.join(root, relative);
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, content);
  if (date) {
    fs.utimesSync(file, date, date);
  }
  return content;
}

function onDisk(relative) {
  return fs.readFileSync(path.join(root, relative));
}

// Starts the server tool on `folder` and resolves with it and its origin once it printed
// where it listens. With `diskBytes`, `folder` is first made a disk of that size of its
// own: a tmpfs in a mount namespace of the tool's, which nothing else sees.
function startServer(folder, diskBytes = null) {
  const tool = process.env.VORN_SHARE_SERVE;
  assert.ok(tool, "VORN_SHARE_SERVE must name the VornShareServe executable");
  const [command, args] =
    diskBytes === null
      ? [tool, [folder]]
      : [
          "unshare",
          ["-rm", "--propagation", "private", "sh", "-c",
           `mount -t tmpfs -o size=${diskBytes} tmpfs "$1" && exec "$0" "$1"`, tool, folder],
        ];
  const child = spawn(command, args, { stdio: ["pipe", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    const lines = readline.createInterface({ input: child.stdout });
    const fail = (why) => reject(new Error(`VornShareServe ${why}`));
    child.once("error", (error) => fail(`did not start: ${error.message}`));
    child.once("exit", (code, signal) => fail(`ended before listening (${code ?? signal})`));
    lines.once("line", (line) => {
      const match = /^listening (127\.0\.0\.1:\d+)$/.exec(line.trim());
      if (match) {
        resolve({ child, origin: `http://${match[1]}` });
      } else {
        fail(`printed "${line}" instead of its address`);
      }
    });
  });
}

async function stopServer(child) {
  if (child.exitCode !== null || child.signalCode !== null) {
    return;
  }
  const exited = new Promise((resolve) => child.once("exit", resolve));
  child.stdin.end();
  child.kill("SIGTERM");
  await exited;
}

before(async () => {
  root = fs.mkdtempSync(path.join(os.tmpdir(), "vorn-share-page-"));
  fs.mkdirSync(path.join(root, "Photos"));
  write("Music/song.mp3", randomBytes(2_000));
  write(`Music/${LIVE}/encore.txt`, "encore\n");
  write("report.pdf", randomBytes(3_400_000), FIXED_DATE);
  write(HOSTILE_SCRIPT, "not a script\n");
  write(HOSTILE_IMAGE, "not an image\n");
  write(QUOTES_AND_URL_SIGNS, randomBytes(5_000));
  write(UNICODE, "crème brûlée\n");

  ({ child: server, origin } = await startServer(root));
  browser = await chromium.launch({
    executablePath: findOnPath("chromium"),
    headless: true,
    // Chromium refuses to run its sandbox as root (CI runs as root).
    args: process.getuid() === 0 ? ["--no-sandbox"] : [],
  });
});

after(async () => {
  await browser?.close();
  if (server) {
    await stopServer(server);
  }
  if (root) {
    fs.rmSync(root, { recursive: true, force: true });
  }
});

beforeEach(async () => {
  problems = [];
  context = await browser.newContext({ acceptDownloads: true, viewport: { width: 390, height: 844 } });
  page = await context.newPage();
  page.setDefaultTimeout(15_000);
  page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  page.on("dialog", (dialog) => {
    problems.push(`dialog: ${dialog.message()}`);
    dialog.dismiss().catch(() => {});
  });
  page.on("console", (message) => {
    if (/Content Security Policy|Refused to/i.test(message.text())) {
      problems.push(`console: ${message.text()}`);
    }
  });
});

afterEach(async () => {
  await context?.close();
  assert.deepEqual(problems, [], "the page ran into errors, dialogs or its own security policy");
});

const rows = () => page.locator(".entry");
const row = (name) => rows().filter({ has: page.getByText(name, { exact: true }) });
const heading = () => page.locator("h1");

async function open(hash = "") {
  const listed = page.waitForResponse((response) => response.url().includes("/api/list"));
  await page.goto(`${origin}/${hash}`);
  await listed;
}

async function enter(name) {
  await row(name).locator("a").click();
  await heading().filter({ hasText: name }).waitFor();
}

async function upload(files) {
  const answer = page.waitForResponse((response) => response.url().includes("/api/upload"));
  await page.locator("#file-input").setInputFiles(files);
  return answer;
}

async function download(name) {
  const started = page.waitForEvent("download");
  await row(name).locator("a").click();
  const file = await started;
  return { suggested: file.suggestedFilename(), bytes: fs.readFileSync(await file.path()) };
}

test("lists the folder: folders first, sizes and dates, every name shown as text", async () => {
  await open();
  await rows().first().waitFor();

  assert.match(await page.title(), /Vorn/);
  assert.equal(await heading().textContent(), "Documents");

  const names = await page.locator(".entry-name").allTextContents();
  assert.deepEqual(names.slice(0, 2), ["Music", "Photos"]);
  assert.deepEqual(
    new Set(names.slice(2)),
    new Set(["report.pdf", HOSTILE_SCRIPT, HOSTILE_IMAGE, QUOTES_AND_URL_SIGNS, UNICODE]),
  );
  assert.equal(await page.locator(".entry.folder").count(), 2);

  const report = row("report.pdf");
  assert.equal(await report.locator(".entry-size").textContent(), "3.4 MB");
  assert.equal(await report.locator("time").getAttribute("datetime"), FIXED_DATE.toISOString());
  assert.notEqual((await report.locator("time").textContent()).trim(), "");
  assert.equal(await row("Music").locator(".entry-size").textContent(), "");

  // The hostile names are plain text: no element was made from them, and no script ran.
  assert.equal(await page.locator("script").count(), 1);
  assert.equal(await page.locator('img[src="x"], .entries script').count(), 0);
  assert.equal(await row(HOSTILE_IMAGE).locator("a").getAttribute("title"), HOSTILE_IMAGE);
});

test("enters folders and comes back by the back button, the path and the browser", async () => {
  await open();
  await enter("Music");
  assert.equal(new URL(page.url()).hash, "#/Music");
  assert.equal(await row("song.mp3").locator(".entry-size").textContent(), "2 KB");

  await enter(LIVE);
  assert.equal(new URL(page.url()).hash, `#/Music/${encodeURIComponent(LIVE)}`);
  await row("encore.txt").waitFor();

  await page.locator("#crumbs").getByRole("link", { name: "Music" }).click();
  await heading().filter({ hasText: "Music" }).waitFor();

  await page.goBack();
  await row("encore.txt").waitFor();

  await page.locator("#back").click();
  await heading().filter({ hasText: "Music" }).waitFor();
  await page.locator("#back").click();
  await heading().filter({ hasText: "Documents" }).waitFor();
  assert.equal(await page.locator("#back").isVisible(), false);

  // A folder in the address opens directly, names with "&" and "#" included.
  await open(`#/Music/${encodeURIComponent(LIVE)}`);
  await row("encore.txt").waitFor();
  assert.equal(await heading().textContent(), LIVE);
});

test("uploads one file and then two at once into the shown folder and downloads them byte for byte", async () => {
  const single = { name: "upload one.bin", mimeType: "application/octet-stream", buffer: randomBytes(1_500_000) };
  await open();
  const first = await upload(single);
  assert.equal(first.status(), 200);
  const [savedSingle] = (await first.json()).saved;
  await row(savedSingle).waitFor();
  assert.ok(onDisk(savedSingle).equals(single.buffer));

  const fetched = await download(savedSingle);
  assert.equal(fetched.suggested, savedSingle);
  assert.ok(fetched.bytes.equals(single.buffer));

  // Two files in one go into a subfolder, one of them named like a file already there.
  await enter("Music");
  const pair = [
    { name: "notes.txt", mimeType: "text/plain", buffer: Buffer.from("first line\n") },
    { name: "song.mp3", mimeType: "audio/mpeg", buffer: randomBytes(40_000) },
  ];
  const second = await upload(pair);
  assert.equal(second.status(), 200);
  const saved = (await second.json()).saved;
  assert.equal(saved.length, 2);
  assert.notEqual(saved[1], "song.mp3", "an upload never replaces a file");
  for (const [index, name] of saved.entries()) {
    await row(name).waitFor();
    assert.ok(onDisk(`Music/${name}`).equals(pair[index].buffer));
    assert.ok((await download(name)).bytes.equals(pair[index].buffer));
  }
  assert.equal(await page.locator("#upload").isVisible(), false);
  // The browser escapes a quote in the form's file name; it is saved and listed as it is.
  const quoted = await upload({ name: 'say "hi".txt', mimeType: "text/plain", buffer: Buffer.from("hi\n") });
  assert.deepEqual((await quoted.json()).saved, ['say "hi".txt']);
  await row('say "hi".txt').waitFor();

  // Dropped on the page (desktop drag and drop).
  const dropped = page.waitForResponse((response) => response.url().includes("/api/upload"));
  const transfer = await page.evaluateHandle(() => {
    const data = new DataTransfer();
    data.items.add(new File(["dropped bytes\n"], "dropped.txt", { type: "text/plain" }));
    return data;
  });
  await page.dispatchEvent("main", "dragenter", { dataTransfer: transfer });
  await page.locator("#drop").waitFor();
  await page.dispatchEvent("main", "drop", { dataTransfer: transfer });
  const [droppedName] = (await (await dropped).json()).saved;
  await row(droppedName).waitFor();
  assert.equal(onDisk(`Music/${droppedName}`).toString(), "dropped bytes\n");
  assert.equal(await page.locator("#drop").isVisible(), false);
});

test("downloads files whose names carry quotes, URL signs and accents", async () => {
  await open();
  for (const name of [QUOTES_AND_URL_SIGNS, UNICODE, HOSTILE_SCRIPT]) {
    assert.ok((await download(name)).bytes.equals(onDisk(name)), name);
  }
});

test("creates a folder from the inline form and shows it among the folders", async () => {
  const name = "Plans & <b>Ideas";
  await open();
  await page.locator("#new-folder").click();
  await page.locator("#folder-field").fill(name);
  const created = page.waitForResponse((response) => response.url().includes("/api/folder"));
  await page.locator("#folder-field").press("Enter");
  assert.equal((await created).status(), 201);

  await row(name).waitFor();
  assert.ok(fs.statSync(path.join(root, name)).isDirectory());
  assert.equal(await row(name).getAttribute("class").then((value) => value.includes("folder")), true);
  assert.equal(await page.locator("#folder-form").isVisible(), false);
  assert.equal(await page.locator(".entries b").count(), 0);

  await enter(name);
  await page.locator("#empty").waitFor();
});

test("a folder that is gone: the page says so and shows the nearest one that exists", async () => {
  // Opened by its address.
  await open("#/Gone/Deeper");
  await page.locator("#message.error").filter({ hasText: "Deeper" }).waitFor();
  await row("Music").waitFor();
  assert.equal(new URL(page.url()).hash, "#/");

  // Removed while shown: the upload into it fails with the server's sentence, nothing
  // is written, and the page falls back to the root.
  fs.mkdirSync(path.join(root, "Doomed"));
  await open("#/Doomed");
  await page.locator("#empty").waitFor();
  fs.rmSync(path.join(root, "Doomed"), { recursive: true });
  const answer = await upload({ name: "lost.txt", mimeType: "text/plain", buffer: Buffer.from("lost\n") });
  assert.ok(answer.status() >= 400);
  const sentence = (await answer.json()).error;
  await page.locator("#message.error").filter({ hasText: sentence }).waitFor();
  await page.locator("#message.error").filter({ hasText: "Doomed" }).waitFor();
  await row("Music").waitFor();
  assert.equal(fs.existsSync(path.join(root, "Doomed")), false);
  assert.equal(await row("lost.txt").count(), 0);
});

test("an upload longer than the room on the disk is refused at once and the disk keeps its room", async (t) => {
  if (spawnSync("unshare", ["-rm", "true"]).status !== 0) {
    t.skip("no mount namespace can be made here");
    return;
  }
  // 96 MiB, of which the server keeps 64 MiB free for everything else writing there.
  const small = fs.mkdtempSync(path.join(os.tmpdir(), "vorn-share-small-"));
  const big = path.join(small, "..", `${path.basename(small)}-big.bin`);
  fs.writeFileSync(big, Buffer.alloc(40 * 1024 * 1024, 7));
  const { child, origin: smallOrigin } = await startServer(small, 96 * 1024 * 1024);
  try {
    const listed = page.waitForResponse((response) => response.url().includes("/api/list"));
    await page.goto(`${smallOrigin}/`);
    await listed;
    await page.locator("#empty").waitFor();

    const refused = await upload(big);
    assert.equal(refused.status(), 507);
    await page.locator("#message.error").filter({ hasText: "There is not enough free space on the disk." }).waitFor();
    assert.equal(await rows().count(), 0);

    const fits = await upload({ name: "fits.txt", mimeType: "text/plain", buffer: Buffer.from("fits\n") });
    assert.equal(fits.status(), 200);
    await row("fits.txt").waitFor();
  } finally {
    await stopServer(child);
    fs.rmSync(big, { force: true });
    fs.rmSync(small, { recursive: true, force: true });
  }
});
