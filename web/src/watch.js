// The watch: one expression, evaluated in the program's state when it is
// entered and again at every stop.  A value needs a stop to be read from,
// so while nothing has stopped the field waits.

export class Watch {
  // form, input, output: the watch's elements; source.evaluate(text), a
  // promise of {text}, {error} or null; saved: the expression kept from
  // before; onChange(text) when the expression changes.
  constructor({ form, input, output }, source, saved, onChange) {
    this.input = input;
    this.output = output;
    this.source = source;
    // Whether a run has stopped, so that there is a state to read.
    this.stopped = false;
    this.asked = 0;
    input.value = saved ?? '';
    input.addEventListener('input', () => onChange(input.value));
    form.addEventListener('submit', (e) => {
      e.preventDefault();
      this.update();
    });
  }

  // A new run: the old value no longer holds.
  reset() {
    this.stopped = false;
    this.output.textContent = '';
    this.output.dataset.kind = '';
  }

  // At a stop (a pause, a wait or the end).
  atStop() {
    this.stopped = true;
    this.update();
  }

  async update() {
    const text = this.input.value.trim();
    const asked = ++this.asked;
    if (!text || !this.stopped) {
      this.show(text && 'shown when the program pauses', 'note');
      return;
    }
    const answer = await this.source.evaluate(text);
    // An answer to an older question is not shown over a newer one.
    if (asked !== this.asked) return;
    if (answer === null) this.show('shown when the program pauses', 'note');
    else if (answer.error !== undefined) this.show(answer.error, 'error');
    else this.show(`= ${answer.text}`, 'value');
  }

  show(text, kind) {
    this.output.textContent = text;
    this.output.dataset.kind = text ? kind : '';
  }
}
