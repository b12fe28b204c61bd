// The runtime's own helpers for texts crossing between the page and the engine: UTF-16 in
// the engine's memory, as (pointer, length) one way and as a length-prefixed buffer the other.
// The page's host (window.TaleweaveHost) once the runtime has attached to it.
var twHost = null;

function twText(p, n) {
  let s = '';
  const base = p >> 1;
  for (let i = 0; i < n; i += 8192)
    s += String.fromCharCode.apply(null, HEAPU16.subarray(base + i, base + Math.min(n, i + 8192)));
  return s;
}

function twAlloc(s) {
  s = String(s);
  const p = _malloc(4 + 2 * s.length);
  HEAP32[p >> 2] = s.length;
  const base = (p + 4) >> 1;
  for (let i = 0; i < s.length; ++i)
    HEAPU16[base + i] = s.charCodeAt(i);
  return p;
}

// Bytes (a Uint8Array) copied into the engine's memory, their count first.
function twBytes(bytes) {
  const p = _malloc(4 + bytes.length);
  HEAP32[p >> 2] = bytes.length;
  HEAPU8.set(bytes, p + 4);
  return p;
}
