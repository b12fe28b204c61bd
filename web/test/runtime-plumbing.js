// The web runtime's plumbing under node, built with the stand-in engine (web/runtime/StubEngine.h):
// its page mode over a recording TaleweaveHost (texts both ways, awaited boxes, a wait, the
// chooser, saved games as records, an error box), then its play mode as tw-tool play-web runs
// it. Prints PASS or FAIL and exits 0 or 1.
//   node runtime-plumbing.js RUNTIME.js ADVENTURE.json
'use strict';
const fs = require('fs');
const childProcess = require('child_process');
const [runtimeFile, adventureFile] = process.argv.slice(2);

let runtime = null;
const log = [];
const games = [];
const fold = (n) => String(n).replace(/[A-Z]/g, (c) => c.toLowerCase());
const host = {
  attach(r) { runtime = r; },
  storyAppended(t) { log.push(t); },
  storyReplaced(t) { log.push('<replaced ' + t + '>'); },
  storyTruncated(n) { log.push('<truncated ' + n + '>'); },
  scrollStoryToEnd() {},
  line: '',
  inputText() { return this.line; },
  setInputText(t) { this.line = t; },
  setInputEnabled() {}, focusInput() {},
  title: '',
  caption() { return this.title; },
  setCaption(c) { this.title = c; },
  setTextFont() {},
  setForeColour(parts, c) { log.push('<fore ' + parts + ' ' + c + '>'); },
  setBackColour() {}, setBusy() {},
  random() { return 0.25; },
  sessionEnded() { log.push('<ended>'); },
  answers: [],
  async messageBox(box) {
    log.push('<box ' + box.title + ': ' + box.text + ' ' + box.buttons + ' ' + box.icon + '>');
    await new Promise((resolve) => setTimeout(resolve, 5));
    return this.answers.shift();
  },
  async inputBox(box) { log.push('<input ' + box.title + ': ' + box.prompt + '>'); return 'Ann \u{1F600}'; },
  async chooseSavedGame(names) { log.push('<chooser ' + names.join('/') + '>'); return names[names.length - 1] || null; },
  async wait(ms) { log.push('<wait ' + ms + '>'); await new Promise((resolve) => setTimeout(resolve, 1)); },
  async waitForEvents() {},
  savedGames: {
    async names() { return games.map((g) => g.name); },
    async read(n) { return games.find((g) => fold(g.name) === fold(n)) || null; },
    async contains(n) { return games.some((g) => fold(g.name) === fold(n)); },
    async write(r) {
      const at = games.findIndex((g) => fold(g.name) === fold(r.name));
      if (at >= 0) games[at] = r; else games.push(r);
    },
  },
};
global.window = { TaleweaveHost: host };

function check(ok, what) {
  if (!ok) {
    console.log('FAIL ' + what + '\n--- the host saw:\n' + log.join(''));
    process.exit(1);
  }
}

(async () => {
  require(require('path').resolve(runtimeFile));
  check(runtime, 'the runtime attached itself');
  await runtime.start(fs.readFileSync(adventureFile, 'utf8'));
  check(log.join('').includes(' Presents '), 'the adventure started');
  check(log.includes('<fore 7 #ffff00>'), 'colours as #rrggbb');
  check(host.title.startsWith('Taleweave Runtime Engine - '), 'the caption');
  for (const [line, answer] of [['hello \u00e9\u{1F600}'], ['box', 7], ['ask'], ['save Cellar'], ['save Attic'], ['save cellar'],
                                ['load'], ['wait'], ['error', 5], ['roll']]) {
    if (answer)
      host.answers.push(answer);
    host.line = line;
    await runtime.enter(line);
  }
  const seen = log.join('');
  check(seen.includes('[hello \u00e9\u{1F600}]\r\n'), 'a typed line crosses both ways whole');
  check(seen.includes('<box Quit: Are you sure? YesNo Question>Answer 7\r\n'), 'a box awaited and answered');
  check(seen.includes('Name Ann \u{1F600}\r\n'), 'an input box answered');
  check(games.length === 2 && games[0].name === 'cellar' && games[1].name === 'Attic', 'saved games kept in their places');
  check(JSON.stringify(games[0]) === '{"name":"cellar","location":3,"objects":[{"id":1,"desc":"a lamp","name":"lamp",' +
        '"location":254,"startloc":3,"carried":1,"worn":0}],"flags":"0,1,5"}', 'a saved game as a record: ' + JSON.stringify(games[0]));
  check(seen.includes('<chooser cellar/Attic>Loaded Attic at 3\r\n'), 'the chooser and a saved game read back');
  check(seen.includes('<wait 200>Waited\r\n'), 'a timed wait');
  check(seen.includes('Error: [6]  Overflow  [ProcessRequest] AbortRetryIgnore Critical>Error answer 5\r\n'), 'the error box');
  check(seen.includes('Rolled '), 'a random draw');
  check(runtime.key('ArrowLeft') === false && runtime.key('y') === true && runtime.key('n') === false &&
        runtime.key('ArrowUp') === true, 'keys: only those the engine takes');

  // Play mode, as tw-tool play-web runs it.
  const played = childProcess.spawnSync(process.execPath, [runtimeFile, '--play', adventureFile, '--seed', '7'],
                                        { input: 'hello\n?yes\nbox\n?text Bo\nask\n?bogus\nquit\nnever\n' });
  const stdout = played.stdout.toString(), stderr = played.stderr.toString();
  check(played.status === 0, 'play mode exits 0: ' + stderr);
  check(stdout.endsWith('[hello]\n[box]\nAnswer 6\n[ask]\nName Bo\n[quit]\n'), 'play mode prints the story with LF: ' + stdout);
  check(stderr === 'tw-tool: unknown answer ?bogus\n[box] Quit: Are you sure?\n[box] Save: Please type the name of your saved game\n',
        'play mode reports the boxes: ' + stderr);
  console.log('PASS the runtime\'s plumbing: texts both ways, boxes, input box, chooser, saved games, waits, the error box, keys, play mode');
})().catch((e) => check(false, 'threw ' + (e && e.stack ? e.stack : e)));
