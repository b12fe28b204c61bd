// The runtime's entry points. In a page it attaches to window.TaleweaveHost (page.js holds the
// contract); under node, "--play ADVENTURE.json [--seed N]" plays the lines of standard input
// as tw-tool play does (tw-tool play-web runs it so).
(function () {
  'use strict';
  let readyResolve;
  const ready = new Promise((resolve) => { readyResolve = resolve; });
  if (runtimeInitialized)
    readyResolve();
  else
    Module.onRuntimeInitialized = () => readyResolve();

  // One call into the engine at a time: a call may wait (a box, a pause) and resume later.
  let running = false;
  async function call(name, argsOf) {
    await ready;
    const args = argsOf();
    running = true;
    try {
      const failure = await Promise.resolve(ccall(name, 'number', args.map(() => 'number'), args, { async: true }));
      if (failure) {
        const bytes = HEAPU8.slice(failure + 4, failure + 4 + HEAP32[failure >> 2]);
        _free(failure);
        throw new Error(new TextDecoder().decode(bytes));
      }
    } finally {
      running = false;
    }
  }

  const keyCodes = { ArrowUp: 38, ArrowDown: 40, n: 78, N: 78, y: 89, Y: 89 };

  if (typeof window === 'object' && window.TaleweaveHost) {
    twHost = window.TaleweaveHost;
    twHost.attach({
      start(json) {
        return call('tw_start', () => [twBytes(new TextEncoder().encode(String(json)))]);
      },
      enter(line) {
        return call('tw_enter', () => [twAlloc(String(line))]);
      },
      key(key) {
        const code = keyCodes[key];
        if (!code || running || !runtimeInitialized)
          return false;
        // Called plainly, the call answers at once unless the engine's work waits (a new
        // game's boxes): it then answers with a promise, and the key counts as taken.
        running = true;
        let result;
        try {
          result = ccall('tw_key', 'number', ['number'], [code]);
        } catch (e) {
          running = false;
          throw e;
        }
        if (result && typeof result.then === 'function') {
          result.then(() => { running = false; }, () => { running = false; });
          return true;
        }
        running = false;
        return result === 1;
      },
    });
    return;
  }

  // "--bench ADVENTURE.json COMMAND RUNS": the load and one turn timed (make bench).
  if (typeof process === 'object' && typeof require === 'function' && process.argv.indexOf('--bench') >= 0) {
    const [file, command, runs] = process.argv.slice(process.argv.indexOf('--bench') + 1);
    const out = { 1: [], 2: [] };
    Module.twWrite = (fd, bytes) => out[fd].push(Buffer.from(bytes));
    ready.then(() => {
      const json = require('fs').readFileSync(file);
      const code = ccall('tw_bench', 'number', ['number', 'number', 'number'], [twBytes(json), twAlloc(command), Number(runs) || 1]);
      process.stdout.write(Buffer.concat(out[1]));
      process.stderr.write(Buffer.concat(out[2]));
      process.exitCode = code;
    });
    return;
  }

  if (typeof process === 'object' && typeof require === 'function' && process.argv.indexOf('--play') >= 0) {
    const fs = require('fs');
    const args = process.argv.slice(process.argv.indexOf('--play') + 1);
    let seed = 1, file = null;
    for (let i = 0; i < args.length; ++i) {
      if (args[i] === '--seed')
        seed = Number(args[++i]) >>> 0;
      else
        file = args[i];
    }
    const out = { 1: [], 2: [] };
    Module.twWrite = (fd, bytes) => out[fd].push(Buffer.from(bytes));
    ready.then(() => {
      let json, input;
      try {
        json = fs.readFileSync(file);
      } catch (e) {
        process.stderr.write('taleweave-web: ' + file + ' cannot be read: ' + e.message + '\n');
        process.exitCode = 1;
        return;
      }
      input = fs.readFileSync(0);
      const code = ccall('tw_play', 'number', ['number', 'number', 'number'], [twBytes(json), twBytes(input), seed]);
      process.stdout.write(Buffer.concat(out[1]));
      process.stderr.write(Buffer.concat(out[2]));
      process.exitCode = code;
    });
  }
})();
