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

  // Another tab of the same browser profile at url (the page by default);
  // close() closes that tab alone.
  async another(url = this.url) {
    const tab = Object.create(PlaygroundDriver.prototype);
    Object.assign(tab, { context: this.context, url: this.url, errors: this.errors, owner: this });
    tab.page = await this.context.newPage();
    tab.page.on('pageerror', (error) => this.errors.push(error.message));
    await tab.page.goto(url);
    await tab.waitFor('idle');
    return tab;
  }

  async close() {
    if (this.owner) {
      await this.page.close();
      return;
    }
    clearTimeout(this.guard);
    await this.context?.close().catch(() => {});
    this.server?.close();
    this.server?.closeAllConnections?.();
    if (this.profile) rmSync(this.profile, { recursive: true, force: true });
  }

  // The page's run state: loading, idle, running, paused or waiting.
  async waitFor(state, timeout = 15000) {
    await this.page.waitForSelector(`body[data-state="${state}"]`, { timeout });
  }

  // Ends a run left over, so that the page is idle.
  async settle() {
    const state = await this.state();
    if (state === 'running' || state === 'paused' || state === 'waiting') {
      await this.press('stop');
      await this.waitFor('idle');
    }
  }

  state() {
    return this.page.getAttribute('body', 'data-state');
  }

  // Picks a sample, saying yes when the page asks whether to replace an
  // edited program.
  async chooseSample(name) {
    const yes = (dialog) => dialog.accept();
    this.page.on('dialog', yes);
    try {
      await this.page.selectOption('#samples', { label: name });
    } finally {
      this.page.off('dialog', yes);
    }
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

  // Waits until the page has kept this program (saving waits for a pause
  // in typing).
  saved(program) {
    return this.page.waitForFunction((text) => localStorage.getItem('ybasic.program') === text, program);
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

  press(button, options) {
    return this.page.click(`#${button}`, options);
  }

  async typeInput(text) {
    await this.page.fill('#input', text);
  }

  // Types a line into the field below the output and presses Enter.
  async typeLine(text) {
    await this.page.fill('#console-line', text);
    await this.page.press('#console-line', 'Enter');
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

  // Names whose rows are marked as changed since the stop before.
  changedVariables() {
    return this.page.$$eval('#variables tr[data-name].changed', (rows) => rows.map((r) => r.dataset.name));
  }

  // The shown elements of an array, opened first: {"1,2": "5", ...}.
  async arrayElements(name) {
    const view = this.page.locator(`#variables .elements[data-of="${name}"]`);
    if (!(await view.count())) await this.page.click(`#variables tr[data-name="${name}"] button.expand`);
    return view.locator('[data-index]').evaluateAll((cells) =>
      Object.fromEntries(cells.map((c) => [c.dataset.index, c.querySelector('.value').textContent])));
  }

  breakpoints() {
    return this.page.evaluate(() => window.playground.editor.breakpointLines());
  }

  // The line the editor's cursor is on.
  cursorLine() {
    return this.page.evaluate(() => {
      const { state } = window.playground.editor.view;
      return state.doc.lineAt(state.selection.main.head).number;
    });
  }

  // The call stack panel's frames as texts, {gosubs: [...], loops: [...]},
  // or its note when it shows none.
  async callStack() {
    const frames = (id) => this.page.$$eval(`#${id} li`, (items) =>
      items.map((item) => [...item.querySelectorAll('.where, code, .detail')].map((e) => e.textContent).join(' ')));
    const note = this.page.locator('#callstack p.empty');
    if (await note.count()) return note.textContent();
    return { gosubs: await frames('callstack-gosubs'), loops: await frames('callstack-loops') };
  }

  // Types an expression into the watch and enters it.
  async watch(expression) {
    await this.page.fill('#watch-expression', expression);
    await this.page.press('#watch-expression', 'Enter');
  }

  // Waits until the watch shows this text (a stop updates it a moment
  // after the stop is shown).
  async watchShows(text) {
    try {
      await this.page.waitForFunction((t) => document.getElementById('watch-value').textContent === t, text,
        { timeout: 5000 });
    } catch {
      throw new Error(`the watch shows ${JSON.stringify(await this.page.textContent('#watch-value'))}, not ${JSON.stringify(text)}`);
    }
  }

  // The longest time between two animation frames over ms milliseconds;
  // Infinity when the page did not answer within that time and 3 s more.
  longestFrameGap(ms) {
    const measured = this.page.evaluate((span) => new Promise((done) => {
      const start = performance.now();
      let last = start;
      let worst = 0;
      const tick = (now) => {
        worst = Math.max(worst, now - last);
        last = now;
        if (now - start < span) requestAnimationFrame(tick);
        else done(worst);
      };
      requestAnimationFrame(tick);
    }), ms);
    const late = new Promise((done) => setTimeout(done, ms + 3000, Infinity));
    return Promise.race([measured, late]);
  }
}
