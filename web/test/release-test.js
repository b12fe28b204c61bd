// The release test (scripts/web-releasetest): the demo adventure released with the real
// runtime, played in the page: the text the engine shows, a box answered, a saved game kept in
// the browser and restored after a reload. It reports PASS or FAIL to the test server. Every
// wait is for something the page shows; the one timer is a watchdog that fails the test.
'use strict';

(async function () {
  const phase = new URLSearchParams(location.search).get('phase') || 'play';
  const $ = (id) => document.getElementById(id);
  const story = $('story'), input = $('input');
  const shown = () => story.textContent;

  function settled(test, what) {
    return new Promise((resolve, reject) => {
      if (test())
        return resolve();
      const watchdog = setTimeout(() => {
        observer.disconnect();
        reject(new Error('never came: ' + what + '\n--- the story shows:\n' + shown()));
      }, 30000);
      const observer = new MutationObserver(() => {
        if (test()) {
          observer.disconnect();
          clearTimeout(watchdog);
          resolve();
        }
      });
      observer.observe(document.documentElement, { subtree: true, childList: true, characterData: true, attributes: true });
    });
  }
  const check = (ok, what) => {
    if (!ok)
      throw new Error(what + '\n--- the story shows:\n' + shown());
  };
  const key = (k) => input.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true }));
  // The text shown since `from` includes `text`.
  const expectAfter = (from, text) => settled(() => shown().slice(from).includes(text), JSON.stringify(text));
  // A mutation is seen in the middle of the runtime's work (its observer runs as a microtask);
  // a person's key comes as a task of its own, after that work, and so does the test's.
  const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));
  async function type(line) {
    await settled(() => !input.disabled, 'the command line open for ' + JSON.stringify(line));
    await nextTask();
    const from = shown().length;
    input.value = line;
    key('Enter');
    return from;
  }
  const button = (dialog, label) => [...dialog.querySelectorAll('button')].find((b) => b.textContent === label);
  const box = $('message-box');

  async function play() {
    await expectAfter(0, 'The Taleweave examples Presents The Orchard Bell\n');
    await expectAfter(0, 'You stand in a quiet orchard.');
    check(document.title.includes('The Orchard Bell'), 'the caption is the title: ' + document.title);
    let at = await type('e');
    await expectAfter(at, '[e]\nA shallow stream chatters over smooth stones.');
    at = await type('get key');
    await expectAfter(at, 'OK.');
    // The keys of the command line: Up and Down are the engine's history; any other key types.
    await nextTask();
    check(key('ArrowUp') === false && input.value === 'get key', 'Up: the last line, not ' + JSON.stringify(input.value));
    check(key('ArrowUp') === false && input.value === 'e', 'Up again: the one before');
    check(key('ArrowDown') === false && input.value === 'get key', 'Down');
    check(key('n') === true && key('y') === true, 'N and Y type while the game goes on');
    input.value = '';

    // A box answered: the quit's question, answered No, and the story goes on.
    at = await type('quit');
    await settled(() => box.open, 'the quit box');
    check($('message-text').textContent === 'Are you sure?', 'the box asks: ' + $('message-text').textContent);
    button(box, 'No').click();
    await settled(() => !box.open && !input.disabled, 'the story going on after No');
    at = await type('i');
    await expectAfter(at, 'I have with me:\na brass key');

    // A saved game, named in the input box.
    at = await type('save');
    await settled(() => $('input-box').open, 'the input box for the name');
    $('input-text').value = 'By the stream';
    $('input-ok').click();
    await expectAfter(at, 'Game has been saved as By the stream');
    at = await type('w');
    await expectAfter(at, 'You stand in a quiet orchard.');
    location.replace('test.html?phase=reload');
  }

  async function afterReload() {
    await expectAfter(0, 'You stand in a quiet orchard.');
    check(!shown().includes('[e]'), 'a new page');
    let at = await type('i');
    await expectAfter(at, 'nothing at all.');
    at = await type('load');
    const chooser = $('chooser');
    await settled(() => chooser.open, 'the saved-game chooser');
    check([...$('chooser-list').options].map((o) => o.value).join('/') === 'By the stream', 'the chooser lists the saved game');
    $('chooser-list').value = 'By the stream';
    $('chooser-ok').click();
    await expectAfter(at, 'Game By the stream loaded');
    at = await type('r');
    await expectAfter(at, 'A shallow stream chatters over smooth stones.');
    at = await type('i');
    await expectAfter(at, 'I have with me:\na brass key');

    // To the end of the game, and another go, which Y starts.
    for (const [line, text] of [['w', 'quiet orchard'], ['n', 'small cottage'], ['u', 'dusty loft'], ['unlock chest', 'silver bell'],
                                ['get bell', 'OK.'], ['d', 'small cottage'], ['s', 'quiet orchard']]) {
      at = await type(line);
      await expectAfter(at, text);
    }
    at = await type('drop bell');
    await expectAfter(at, 'Would you like another go?');
    await nextTask();
    check(key('y') === false, 'Y after the game is the engine\'s');
    await settled(() => !shown().includes('drop bell'), 'a new game');
    await expectAfter(0, 'You stand in a quiet orchard.');
    at = await type('i');
    await expectAfter(at, 'nothing at all.');

    // Quit, and N at another go: the engine ends the session, and the page says the story is
    // over and offers to begin again, which plays a new game in the same page.
    at = await type('quit');
    await settled(() => box.open, 'the quit box');
    button(box, 'Yes').click();
    await expectAfter(at, 'Would you like another go?');
    await settled(() => !input.disabled, 'the command line open at another go');
    await nextTask();
    check(key('n') === false, 'N after the game is the engine\'s');
    await settled(() => !$('ended').hidden, '"The story is over." after N');
    check($('ended-text').textContent === 'The story is over.' && $('command').hidden, 'the story is over, no command line');
    check(document.activeElement === $('again'), 'Play again has the focus');
    $('again').click();
    await settled(() => $('ended').hidden && !input.disabled && !shown().includes('[quit]'), 'a new game after Play again');
    await expectAfter(0, 'You stand in a quiet orchard.');
    at = await type('e');
    await expectAfter(at, 'A shallow stream chatters over smooth stones.');
  }

  async function report(text) {
    await fetch('/result', { method: 'POST', body: text });
  }

  try {
    if (phase === 'play')
      await play();
    else if (phase === 'reload') {
      await afterReload();
      await report('PASS the release: the demo played by the real runtime, the history keys, the quit box answered, a game ' +
                   'saved in the browser and restored after a reload, the game ended and begun again with Y, then quit, ' +
                   'N at another go: the story over, and Play again');
    }
  } catch (e) {
    await report('FAIL (' + phase + ') ' + (e && e.message ? e.message : e));
  }
})();
