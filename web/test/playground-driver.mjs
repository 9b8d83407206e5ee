// Drives the playground in Debian's chromium as a person would: picks
// samples, pastes programs, clicks line numbers and buttons, and reads what
// the page shows.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

import { serve } from '../serve.mjs';

const CHROMIUM = process.env.CHROMIUM ?? '/usr/bin/chromium';
const CHROMIUM_ARGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];
// Everything the test started is closed after this long, whatever happens.
const LIFETIME_MS = 10 * 60 * 1000;

export class PlaygroundDriver {
  // Serves dist on a loopback port and opens the page in a fresh profile.
  static async open(dist) {
    const driver = new PlaygroundDriver();
    driver.server = await serve(dist);
    driver.profile = mkdtempSync(join(tmpdir(), 'ybasic-chromium-'));
    driver.context = await chromium.launchPersistentContext(driver.profile, {
      executablePath: CHROMIUM,
      headless: true,
      args: CHROMIUM_ARGS,
      viewport: { width: 1280, height: 800 },
    });
    driver.guard = setTimeout(() => driver.close(), LIFETIME_MS);
    driver.guard.unref();
    driver.page = driver.context.pages()[0] ?? await driver.context.newPage();
    driver.errors = [];
    driver.page.on('pageerror', (error) => driver.errors.push(error.message));
    driver.url = `http://127.0.0.1:${driver.server.address().port}/`;
    await driver.page.goto(driver.url);
    await driver.waitFor('idle');
    return driver;
  }

  async close() {
    clearTimeout(this.guard);
    await this.context?.close().catch(() => {});
    this.server?.close();
    this.server?.closeAllConnections?.();
    if (this.profile) rmSync(this.profile, { recursive: true, force: true });
  }

  // The page's run state: loading, idle, running or paused.
  async waitFor(state, timeout = 15000) {
    await this.page.waitForSelector(`body[data-state="${state}"]`, { timeout });
  }

  // Ends a run left over, so that the page is idle.
  async settle() {
    const state = await this.state();
    if (state === 'running' || state === 'paused') {
      await this.press('stop');
      await this.waitFor('idle');
    }
  }

  state() {
    return this.page.getAttribute('body', 'data-state');
  }

  chooseSample(name) {
    return this.page.selectOption('#samples', { label: name });
  }

  // Replaces the editor's text by a paste, as from the clipboard.
  async paste(text) {
    await this.page.click('.cm-content');
    await this.page.keyboard.press('Control+A');
    await this.page.evaluate((pasted) => {
      const data = new DataTransfer();
      data.setData('text/plain', pasted);
      document.querySelector('.cm-content')
        .dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    }, text);
  }

  editorText() {
    return this.page.evaluate(() => window.playground.editor.text());
  }

  lineNumber(n) {
    return this.page.locator('.cm-lineNumbers .cm-gutterElement').filter({ visible: true, hasText: new RegExp(`^${n}$`) });
  }

  clickLineNumber(n) {
    return this.lineNumber(n).click();
  }

  press(button) {
    return this.page.click(`#${button}`);
  }

  async typeInput(text) {
    await this.page.fill('#input', text);
  }

  status() {
    return this.page.textContent('#status');
  }

  output() {
    return this.page.textContent('#output');
  }

  // The text of the line marked as where the program stands (kind paused,
  // error or stopped), or null.
  async markedLine(kind) {
    const line = this.page.locator(`.cm-line.cm-stop-${kind}`);
    return (await line.count()) ? line.textContent() : null;
  }

  // The value column of the variables panel for a name.
  variable(name) {
    return this.page.textContent(`#variables tr[data-name="${name}"] td:nth-child(3)`);
  }

  variableNames() {
    return this.page.$$eval('#variables tr[data-name]', (rows) => rows.map((r) => r.dataset.name));
  }
}
