// The page's side of the worker: commands out, events in, and a fresh
// worker when the old one stops answering.
export class Interpreter {
  // handlers: onReady(), onOutput(text, trimmed), onEvent(event),
  // onFatal(message).
  constructor(handlers) {
    this.handlers = handlers;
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

  // Ends the worker, whatever it is doing, and starts another.
  restart() {
    this.worker.terminate();
    this.spawn();
  }

  receive(message) {
    switch (message.kind) {
      case 'ready':
        this.ready = true;
        this.handlers.onReady();
        break;
      case 'output':
        this.handlers.onOutput(message.text, message.trimmed);
        break;
      case 'fatal':
        this.handlers.onFatal(message.message);
        break;
      default:
        this.handlers.onEvent(message);
    }
  }

  start(program, input, breakpoints, mode) {
    this.worker.postMessage({ command: 'start', program, input, breakpoints, mode });
  }

  resume(mode) {
    this.worker.postMessage({ command: 'resume', mode });
  }

  stop() {
    this.worker.postMessage({ command: 'stop' });
  }

  setBreakpoints(lines) {
    this.worker.postMessage({ command: 'breakpoints', lines });
  }
}
