// The page's side of the worker: commands out, events in, answers to
// questions matched to them, and a fresh worker when the old one stops
// answering.
export class Interpreter {
  // handlers: onReady(memoryLimit), onOutput(text, dropped, taken),
  // onEvent(event), onFatal(message).
  constructor(handlers) {
    this.handlers = handlers;
    this.questions = new Map();
    this.nextQuestion = 1;
    this.spawn();
  }

  spawn() {
    this.ready = false;
    this.worker = new Worker('worker.js');
    this.worker.onmessage = (e) => this.receive(e.data);
    this.worker.onerror = (e) => {
      e.preventDefault();
      this.handlers.onFatal(`The interpreter failed: ${e.message || 'unknown error'}`);
    };
  }

  // Ends the worker, whatever it is doing, and starts another.  Questions
  // it had not answered get no answer.
  restart() {
    this.worker.terminate();
    for (const [, answer] of this.questions) answer(null);
    this.questions.clear();
    this.spawn();
  }

  receive(message) {
    switch (message.kind) {
      case 'ready':
        this.ready = true;
        this.handlers.onReady(message.memoryLimit);
        break;
      case 'output':
        this.handlers.onOutput(message.text, message.dropped, () => this.worker.postMessage({ command: 'taken' }));
        break;
      case 'answer':
        this.questions.get(message.id)?.(message.value);
        this.questions.delete(message.id);
        break;
      case 'fatal':
        this.handlers.onFatal(message.message);
        break;
      default:
        this.handlers.onEvent(message);
    }
  }

  // A promise of the worker's answer (null when the worker was replaced).
  ask(command, details) {
    const id = this.nextQuestion++;
    return new Promise((answer) => {
      this.questions.set(id, answer);
      this.worker.postMessage({ command, id, ...details });
    });
  }

  start(program, input, breakpoints, mode) {
    this.worker.postMessage({ command: 'start', program, input, breakpoints, mode });
  }

  resume(mode) {
    this.worker.postMessage({ command: 'resume', mode });
  }

  // A line for INPUT to read, after the lines given before it.
  addInput(line) {
    this.worker.postMessage({ command: 'input', line });
  }

  stop() {
    this.worker.postMessage({ command: 'stop' });
  }

  // Back one step, or to the last step at a breakpoint; the worker answers
  // with a pause, or 'stayed' when there was no step to go back to.
  back(toBreakpoint) {
    this.worker.postMessage({ command: 'back', toBreakpoint });
  }

  setBreakpoints(lines) {
    this.worker.postMessage({ command: 'breakpoints', lines });
  }

  // Elements first to first + count - 1 of an array of the run that paused
  // or ended last, as texts.
  elements(name, first, count) {
    return this.ask('elements', { name, first, count }).then((values) => values ?? []);
  }

  // One value by its reference, or null.
  read(reference) {
    return this.ask('read', { reference });
  }

  // {text} of an expression's value, {error} when it has none, or null
  // while nothing can be evaluated.
  evaluate(expression) {
    return this.ask('evaluate', { expression });
  }
}
