// The steps a run can go back to, oldest first: at each pause, the
// interpreter's snapshot with the length the output had then.  Only the
// last steps are kept, so that a long session of stepping does not eat the
// page's memory.

export const MAX_STEPS = 1000;
export const MAX_BYTES = 64 * 1024 * 1024;

export class History {
  constructor(maxSteps = MAX_STEPS, maxBytes = MAX_BYTES) {
    this.maxSteps = maxSteps;
    this.maxBytes = maxBytes;
    this.clear();
  }

  clear() {
    this.steps = [];
    this.bytes = 0;
  }

  get length() {
    return this.steps.length;
  }

  // step: {bytes (a Uint8Array), ...}.  The oldest steps go while there
  // are too many or they are too large, this one too if it alone is;
  // whether it was kept.
  push(step) {
    this.steps.push(step);
    this.bytes += step.bytes.length;
    let drop = 0;
    while (drop < this.steps.length && (this.steps.length - drop > this.maxSteps || this.bytes > this.maxBytes))
      this.bytes -= this.steps[drop++].bytes.length;
    this.steps.splice(0, drop);
    return this.steps.at(-1) === step;
  }

  // Keeps the first count steps and gives the last of them.
  keep(count) {
    for (const step of this.steps.splice(count)) this.bytes -= step.bytes.length;
    return this.steps.at(-1);
  }

  // The index of the newest step before `before` that matches, or -1.
  findLast(before, matches) {
    for (let i = Math.min(before, this.steps.length) - 1; i >= 0; i--) if (matches(this.steps[i])) return i;
    return -1;
  }
}
