// The page test, added to a release made with the test runtime (scripts/web-pagetest): types
// commands, answers boxes, checks the text shown, saves games, reloads the page and reads
// them back from IndexedDB. It reports PASS or FAIL to the test server. Every wait is for
// something the page shows; the one timer is a watchdog that fails the test.
'use strict';

(async function () {
  const phase = new URLSearchParams(location.search).get('phase') || 'play';
  const host = window.TaleweaveHost;
  const $ = (id) => document.getElementById(id);
  const story = $('story'), input = $('input');
  const shown = () => story.textContent;

  function settled(test, what, root = document) {
    return new Promise((resolve, reject) => {
      if (test())
        return resolve();
      const watchdog = setTimeout(() => {
        observer.disconnect();
        reject(new Error('never came: ' + what + '\n--- the story shows:\n' + root.getElementById('story').textContent));
      }, 30000);
      const observer = new MutationObserver(() => {
        if (test()) {
          observer.disconnect();
          clearTimeout(watchdog);
          resolve();
        }
      });
      observer.observe(root.documentElement, { subtree: true, childList: true, characterData: true, attributes: true });
    });
  }
  const check = (ok, what) => {
    if (!ok)
      throw new Error(what);
  };
  const key = (k) => input.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true }));
  const expect = (text) => settled(() => shown().includes(text), JSON.stringify(text));
  async function type(line) {
    await settled(() => !input.disabled, 'the command line open for ' + JSON.stringify(line));
    input.value = line;
    key('Enter');
  }
  const labels = (dialog) => [...dialog.querySelectorAll('button')].map((b) => b.textContent).join('/');
  const button = (dialog, label) => [...dialog.querySelectorAll('button')].find((b) => b.textContent === label);

  const adventureName = async () => (await (await fetch('adventure.json')).json()).name;

  async function play() {
    await expect('Test runtime: ');
    await settled(() => $('loading').hidden, '"Loading..." gone once the story stands ready');
    // The engine sets its window's caption; the page keeps the adventure's name as its title.
    check(host.caption().startsWith('Taleweave   '), 'the engine\'s caption: ' + host.caption());
    check(document.title === await adventureName(), 'the title is the adventure\'s name: ' + document.title);
    // A phone's keyboard changes nothing the player types: the engine matches words as typed.
    for (const [name, value] of [['autocorrect', 'off'], ['autocapitalize', 'none'], ['autocomplete', 'off'], ['spellcheck', 'false']])
      check(input.getAttribute(name) === value, 'the command line has ' + name + '="' + value + '"');
    await type('look');
    await expect('[look]\nYou typed: look\n');

    // A tap on the story gives the typing back to the command line; so does a key typed there.
    // A tap that selected text keeps the focus, so that the text can be copied.
    story.focus();
    check(document.activeElement === story, 'the story takes the focus');
    story.dispatchEvent(new MouseEvent('click', { bubbles: true }));
    check(document.activeElement === input, 'a tap on the story gives the focus back to the command line');
    await type('after the tap');
    await expect('You typed: after the tap\n');
    story.focus();
    story.dispatchEvent(new KeyboardEvent('keydown', { key: 'g', bubbles: true, cancelable: true }));
    check(document.activeElement === input, 'a letter typed in the story goes to the command line');
    story.focus();
    for (const k of ['PageUp', ' '])
      story.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true }));
    check(document.activeElement === story, 'the story keeps the keys that scroll it');
    const range = document.createRange();
    range.selectNodeContents(story);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
    story.dispatchEvent(new MouseEvent('click', { bubbles: true }));
    check(document.activeElement === story, 'a tap that selected text keeps it selected');
    getSelection().removeAllRanges();

    const box = $('message-box');
    await type('box');
    await settled(() => box.open, 'the message box');
    check(labels(box) === 'Yes/No', 'Yes and No: ' + labels(box));
    check(document.activeElement === button(box, 'Yes'), 'the default button has the focus');
    check($('message-text').textContent === 'Open the door?', 'the box text');
    button(box, 'Yes').click();
    await expect('Answer: Yes\n');
    check(!box.open, 'the box closed');

    await type('box AbortRetryIgnore');
    await settled(() => box.open, 'the error box');
    check(labels(box) === 'Abort/Retry/Ignore', 'Abort, Retry and Ignore: ' + labels(box));
    box.dispatchEvent(new Event('cancel', { cancelable: true })); // Escape answers nothing here
    check(box.open, 'Escape leaves Abort/Retry/Ignore open');
    button(box, 'Retry').click();
    await expect('Answer: Retry\n');

    await type('box OkCancel');
    await settled(() => box.open, 'the OK/Cancel box');
    box.dispatchEvent(new Event('cancel', { cancelable: true }));
    await expect('Answer: Cancel\n');

    await type('ask');
    await settled(() => $('input-box').open, 'the input box');
    check(document.activeElement === $('input-text'), 'the input box has the focus');
    $('input-text').value = 'Ann \u{1F600}';
    $('input-ok').click();
    await expect('Name: Ann \u{1F600}\n');

    await type('wait 30');
    await expect('Waited.\n');
    check(input.value === '', 'the wait gave the line back');

    key('ArrowUp');
    check(input.value === 'wait 30', 'Up: the last line, not ' + input.value);
    key('ArrowUp');
    check(input.value === 'ask', 'Up again: the one before');
    key('ArrowDown');
    check(input.value === 'wait 30', 'Down');
    key('ArrowDown');
    check(input.value === '', 'Down past the newest: an empty line');

    await type('tidy');
    await expect('Tidied.\n');
    check(host.storyText().endsWith('[tidy]\r\nTidied.\r\n'), 'the tidied end is the engine\'s');
    check(shown().endsWith('[tidy]\nTidied.\n'), 'the page shows the tidied end');

    await type('key');
    await expect('Press any key\n');
    await settled(() => input.disabled, 'the line closed for the pause');
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'x', bubbles: true }));
    await expect('Key pressed.\n');

    await type('colours');
    await expect('Colours set.\n');
    const style = (el) => getComputedStyle(el);
    check(style(story).color === 'rgb(255, 255, 0)' && style(story).backgroundColor === 'rgb(0, 0, 128)', 'the story\'s colours');
    check(style(input).color === 'rgb(255, 255, 0)' && style($('prompt')).color === 'rgb(255, 255, 0)', 'the line\'s colours');
    check(style(story).fontFamily.startsWith('"Courier New"') && style(story).fontSize === '18.6667px', 'the story\'s font');
    check(/, monospace$/.test(style(story).fontFamily), 'a missing "Courier New" falls back to a fixed-width font: ' +
          style(story).fontFamily);
    check(!style(input).fontFamily.startsWith('"Courier New"'), 'the font reached the story only');

    await type('save Cellar');
    await expect('Game has been saved as Cellar\n');
    await type('save Attic');
    await expect('Game has been saved as Attic\n');
    await type('save cellar'); // over the same name, which keeps its place
    await expect('Game has been saved as cellar\n');
    await type('games');
    await expect('Saved games: cellar, Attic\n');
    location.replace('test.html?phase=reload');
  }

  async function afterReload() {
    await expect('Test runtime: ');
    check(!shown().includes('Saved games'), 'a new page');
    await type('games');
    await expect('Saved games: cellar, Attic\n');
    await type('load CELLAR');
    await expect('Game cellar loaded: {"name":"cellar","location":3,"objects":[{"id":1,"desc":"a brass lamp","name":"lamp",' +
                 '"location":-1,"startloc":3,"carried":1,"worn":0}],"flags":"0,1,5"}\n');
    await type('choose');
    const chooser = $('chooser');
    await settled(() => chooser.open, 'the saved-game chooser');
    check([...$('chooser-list').options].map((o) => o.value).join('/') === 'cellar/Attic', 'the chooser lists the games');
    $('chooser-list').value = 'Attic';
    $('chooser-ok').click();
    await expect('Chosen: Attic\n');
    await type('load Cellars');
    await expect('There is no saved game Cellars\n');
    check(story.getAttribute('role') === 'log' && story.getAttribute('aria-live') === 'polite', 'the story is announced');
    check($('prompt').control === input, 'the prompt labels the command line');
    await type('quit');
    await expect('The story has ended.\n');
    check(input.disabled, 'the command line closed at the end');
    location.replace('test.html?phase=ending');
  }

  // The end of the game, and N at another go: the story says it is over and offers to begin
  // again, which starts a new story in the same page.
  async function ending() {
    await expect('Test runtime: ');
    // A word of three million letters: the story area breaks it (nothing runs off to the
    // side), and the page shows the story's newest part only, while the engine keeps it all.
    await type('long 3000000');
    await expect('wwwEND\nAfter the long word.\n');
    check(story.scrollWidth <= story.clientWidth, 'the long word is broken: ' + story.scrollWidth + ' > ' + story.clientWidth);
    check(shown().length <= (1 << 20), 'the page shows a bounded story: ' + shown().length + ' characters');
    check(host.storyText().length > 3000000, 'the engine\'s story is whole');
    await type('look');
    await expect('After the long word.\n[look]\nYou typed: look\n');
    const looks = (el) => [getComputedStyle(el).color, getComputedStyle(el).backgroundColor, getComputedStyle(el).fontFamily];
    const before = new Map([story, input, $('prompt'), document.body].map((el) => [el, looks(el).join()]));
    await type('colours');
    await expect('Colours set.\n');
    await type('end');
    await expect('Would you like another go?\n');
    await settled(() => !input.disabled, 'the command line open at another go');
    check(key('n') === false, 'N is the runtime\'s at another go');
    const over = $('ended'), again = $('again');
    await settled(() => !over.hidden, 'the end of the story said');
    check($('ended-text').textContent === 'The story is over.', 'the end said: ' + $('ended-text').textContent);
    // Said in the story's colours, as the story itself is, not black on the story's blue.
    check(getComputedStyle($('ended-text')).color === 'rgb(255, 255, 0)' &&
          getComputedStyle(document.body).backgroundColor === 'rgb(0, 0, 128)',
          'the end is said in the story\'s colours: ' + getComputedStyle($('ended-text')).color + ' on ' +
          getComputedStyle(document.body).backgroundColor);
    check($('command').hidden && input.disabled, 'no command line after the story');
    check(document.activeElement === again, 'Play again has the focus');
    check(getComputedStyle(again).display !== 'none' && again.offsetWidth > 0, 'Play again is shown');
    again.click();
    await settled(() => over.hidden && !input.disabled, 'a new story');
    check(!shown().includes('Would you like another go?') && shown().startsWith('Test runtime: '), 'the story begun again: ' + shown());
    check(!$('command').hidden, 'the command line is back');
    check([story, input, $('prompt'), document.body].every((el) => looks(el).join() === before.get(el)),
          'the last story\'s colours and fonts gone: ' + looks(story).join());
    await type('look');
    await expect('You typed: look\n');
    location.replace('test.html?phase=failures');
  }

  // The same page beside an adventure.json gone wrong in each way the test server knows
  // (serve.py): each says what is wrong with it, and none sends the player to a web server.
  const brokenCases = [
    ['missing', 'The adventure (adventure.json) is missing from this page\'s folder on the web server (404 Not Found). ' +
                'Release the adventure into this folder again.'],
    ['server-error', 'The adventure (adventure.json) could not be fetched: the web server answered 500 Internal Server Error.'],
    ['hangup', 'The adventure (adventure.json) could not be fetched: the web server did not answer. ('],
    ['cut-in-transfer', 'The adventure (adventure.json) could not be fetched whole. ('],
    ['empty', 'The adventure (adventure.json) is empty. Release the adventure into this folder again.'],
    ['cut', 'The adventure (adventure.json) is damaged: it stops part way through. ('],
    ['not-json', 'The adventure (adventure.json) is damaged: it is not JSON. ('],
    ['wrong-shape', 'The adventure (adventure.json) is damaged: it is JSON, but not an adventure\'s data. ' +
                    'Release the adventure into this folder again.'],
    // Refused as the runtime refuses it, never played with "\ufffd" in its place (serve.py puts
    // the byte at the start of the name, and everything before it is ASCII).
    ['not-utf8', async () => 'The adventure (adventure.json) is damaged: it is not UTF-8 text (byte ' +
                             ((await (await fetch('adventure.json')).text()).indexOf('"name":"') + 9) +
                             ' is not part of a character). Release the adventure into this folder again.'],
  ];

  async function failures() {
    const name = (await (await fetch('adventure.json')).json()).name;
    for (const [broken, saying] of brokenCases) {
      const says = typeof saying === 'function' ? await saying() : saying;
      const frame = document.createElement('iframe');
      const loaded = new Promise((resolve) => frame.addEventListener('load', resolve, { once: true }));
      frame.src = 'broken/' + broken + '/index.html';
      document.body.appendChild(frame);
      await loaded;
      const page = frame.contentDocument, text = () => page.getElementById('story').textContent;
      await settled(() => text() !== '', 'a message for ' + broken, page);
      check(text().startsWith(says), broken + ': ' + text());
      check(!text().includes('\ufffd'), broken + ': nothing is shown in place of bytes it could not read');
      check(page.getElementById('loading').hidden, broken + ': no "Loading..." left');
      check(text().endsWith('\n') && !text().includes('open this page through a web server'), broken + ' sends nobody to a server');
      check(page.getElementById('input').disabled, broken + ': the command line stays closed');
      check(page.title === name, broken + ': the page is titled with the adventure\'s name, not ' + page.title);
      frame.remove();
    }
    const icon = document.querySelector('link[rel="icon"]');
    check(icon, 'the page names its icon');
    const answer = await fetch(icon.href);
    check(answer.ok && answer.headers.get('Content-Type') === icon.type, 'the icon is in the release: ' + icon.href);
  }

  async function report(text) {
    await fetch('/result', { method: 'POST', body: text });
  }

  try {
    if (phase === 'play')
      await play();
    else if (phase === 'reload')
      await afterReload();
    else if (phase === 'ending')
      await ending();
    else if (phase === 'failures') {
      await failures();
      await report('PASS the page: lines typed and echoed, a tap on the story and typing on, boxes answered, a wait, a key ' +
                   'pause, the history, colours and font, the tidied end, saved games kept over a reload and chosen; ' +
                   'N at another go ends the story and Play again begins it anew; a missing, unreachable or damaged ' +
                   'adventure.json (ill-formed UTF-8 too) named as such; the title, the keyboard\'s changes off and the icon');
    } else if (phase === 'show') {
      await expect('Test runtime: ');
      await type('look');
      await expect('You typed: look');
      await type('box');
    } else if (phase === 'show-ended') {
      await expect('Test runtime: ');
      await type('colours');
      await expect('Colours set.');
      await type('end');
      await expect('Would you like another go?');
      await settled(() => !input.disabled, 'the command line open at another go');
      key('n');
    }
  } catch (e) {
    await report('FAIL (' + phase + ') ' + (e && e.message ? e.message : e));
  }
})();
