// A program in a link: deflated (raw) and written in base64url behind
// "#code=" in the address, so that it never reaches a server.

const PREFIX = '#code=';

async function collect(stream, limit) {
  const reader = stream.getReader();
  const parts = [];
  let length = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    length += value.length;
    if (length > limit) {
      await reader.cancel();
      throw new Error('the program in the link is too long');
    }
    parts.push(value);
  }
  const bytes = new Uint8Array(length);
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.length;
  }
  return bytes;
}

function toBase64url(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64url(text) {
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

// The link that opens this page with the program.
export async function shareLink(program) {
  const deflated = new Blob([program]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  const code = toBase64url(await collect(deflated, Infinity));
  return `${location.origin}${location.pathname}${PREFIX}${code}`;
}

// The code in an address fragment, or null when it holds none.
export function sharedCode(hash) {
  return hash.startsWith(PREFIX) ? hash.slice(PREFIX.length) : null;
}

// The program of a code; fails on a code that is damaged or that unpacks to
// more than limit bytes.
export async function programOf(code, limit) {
  const bytes = fromBase64url(code);
  const inflated = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
  return new TextDecoder('utf-8', { fatal: true }).decode(await collect(inflated, limit));
}
