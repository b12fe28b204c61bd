// The story window in a page, and the contract between the page and the runtime that plays in
// it. The page loads page.js, then taleweave-web.js (the runtime); the runtime attaches itself
// with TaleweaveHost.attach(runtime), the page reads adventure.json and starts it.
//
// The runtime's entry points (what the page calls):
//   runtime.start(adventureJson)  the text of adventure.json; resolves when the story stands
//                                 ready for the first command.
//   runtime.enter(line)           a typed line (Enter); resolves when its turn has ended. The
//                                 page sends no other line meanwhile.
//   runtime.key(key)              a key pressed in the command line (KeyboardEvent.key);
//                                 returns true when the runtime took it (the page then does
//                                 nothing more with it).
//
// The host (window.TaleweaveHost, what the runtime calls). Texts are the engine's, CR LF
// line breaks and all; colours are "#rrggbb"; parts are the sum of STORY, INPUT and PROMPT.
//   storyAppended(added)                 text added at the end of the story
//   storyReplaced(whole)                 the whole story text changed
//   storyTruncated(removed, whole)       the story lost its last `removed` characters
//   scrollStoryToEnd()
//   inputText(), setInputText(text), setInputEnabled(on), focusInput()
//   caption(), setCaption(text)          the caption is the page's title
//   setTextFont(parts, family, pointSize), setForeColour(parts, css), setBackColour(parts, css)
//   setBusy(on)
//   await messageBox({text, title, buttons, icon, defaultButton})
//        buttons: "OkOnly", "OkCancel", "AbortRetryIgnore", "YesNoCancel", "YesNo",
//        "RetryCancel"; defaultButton counts from 1; resolves with the classic answer number
//        (ANSWER.OK 1, CANCEL 2, ABORT 3, RETRY 4, IGNORE 5, YES 6, NO 7)
//   await inputBox({prompt, title, defaultText, password})   the text, or null when cancelled
//   await chooseSavedGame(names)          a name, or null when closed without a choice
//   await wait(ms)                        a timed wait; the page stays live meanwhile
//   await waitForEvents()                 until the person next presses a key or clicks (or
//                                         a moment has passed)
//   await pressAnyKey()                   until the person next presses a key or clicks
//   random()                              0 <= r < 1
//   sessionEnded(text)                    the story is over: the command line is closed
//   savedGames: await names(), read(name), write(record), contains(name)
//        one set per adventure (its fingerprint), kept in the browser's IndexedDB; names
//        ignore case, a write replaces the game of the same name and keeps its place. A
//        record has the desktop's shape: {name, location, objects: [{id, desc, name,
//        location, startloc, carried, worn}], flags} with flags a text or null.
'use strict';

(function () {
  const STORY = 1, INPUT = 2, PROMPT = 4;
  const ANSWER = { OK: 1, CANCEL: 2, ABORT: 3, RETRY: 4, IGNORE: 5, YES: 6, NO: 7 };
  const BUTTONS = {
    OkOnly: [['OK', ANSWER.OK]],
    OkCancel: [['OK', ANSWER.OK], ['Cancel', ANSWER.CANCEL]],
    AbortRetryIgnore: [['Abort', ANSWER.ABORT], ['Retry', ANSWER.RETRY], ['Ignore', ANSWER.IGNORE]],
    YesNoCancel: [['Yes', ANSWER.YES], ['No', ANSWER.NO], ['Cancel', ANSWER.CANCEL]],
    YesNo: [['Yes', ANSWER.YES], ['No', ANSWER.NO]],
    RetryCancel: [['Retry', ANSWER.RETRY], ['Cancel', ANSWER.CANCEL]],
  };

  const $ = (id) => document.getElementById(id);
  const story = $('story'), input = $('input'), prompt = $('prompt');
  const command = $('command'), ending = $('ended'), again = $('again'), loading = $('loading');

  // The story text as the engine keeps it; the page shows it with plain line breaks.
  let storyText = '';
  let runtime = null;
  let turnRunning = false;
  let ended = false;
  const history = [];
  let historyAt = 0;
  let fingerprint = '';
  let eventWaiters = [];
  let captionText = document.title;
  let adventureJson = null;

  const shown = (text) => text.replace(/\r\n?/g, '\n');

  // The page shows the story's newest characters, at most this many, the oldest dropping out
  // as new ones come (the engine keeps the whole story): laying out a story beyond that, a
  // description of millions of characters say, would take the browser a long while and
  // gigabytes. A usual story never reaches it.
  const MaxShown = 1 << 20;
  let shownLength = 0; // the characters of the story's text nodes

  // The last `n` characters of `text`, not beginning inside a character of two code units.
  function lastOf(text, n) {
    let from = Math.max(0, text.length - n);
    const c = text.charCodeAt(from);
    if (from > 0 && c >= 0xDC00 && c <= 0xDFFF)
      ++from;
    return text.slice(from);
  }

  // Takes `count` shown characters off the story's start or end, keeping shownLength, which
  // the bound relies on, in step. At the end only line breaks are ever taken, so a plain cut
  // splits no character.
  function dropShown(count, atEnd) {
    while (count > 0 && story.firstChild) {
      const node = atEnd ? story.lastChild : story.firstChild;
      const n = node.data.length;
      if (n <= count) {
        story.removeChild(node);
        shownLength -= n;
        count -= n;
      } else {
        const kept = atEnd ? node.data.slice(0, n - count) : lastOf(node.data, n - count);
        shownLength -= n - kept.length;
        node.data = kept;
        count = 0;
      }
    }
  }

  // Drops the oldest characters shown down to three quarters of the most, once past it, so
  // that a story near the bound is not cut again at every addition.
  function boundShown() {
    if (shownLength > MaxShown)
      dropShown(shownLength - (MaxShown - (MaxShown >> 2)), false);
  }

  function scrollStoryToEnd() {
    story.scrollTop = story.scrollHeight;
  }

  function renderWhole() {
    const text = lastOf(shown(storyText), MaxShown);
    story.textContent = text;
    shownLength = text.length;
    scrollStoryToEnd();
  }

  function storyAppended(added) {
    added = String(added);
    // A CR already shown as a line break, followed by its LF: one break, not two.
    const joined = storyText.endsWith('\r') && added.startsWith('\n');
    storyText += added;
    const text = lastOf(shown(joined ? added.slice(1) : added), MaxShown);
    if (text) {
      story.appendChild(document.createTextNode(text)); // each addition is announced once
      shownLength += text.length;
      boundShown();
    }
    scrollStoryToEnd();
  }

  function storyReplaced(whole) {
    storyText = String(whole);
    renderWhole();
  }

  // The engine tidies the line breaks at the story's end every turn: those alone are taken
  // from the end of what is shown, rather than the whole story laid out again.
  function storyTruncated(removed, whole) {
    const before = storyText;
    storyText = whole !== undefined ? String(whole) : before.slice(0, Math.max(0, before.length - removed));
    const tail = before.slice(storyText.length);
    if (!before.startsWith(storyText) || !/^[\r\n]*$/.test(tail) || storyText === '')
      return renderWhole();
    // The shown characters the tail took, with the character before it (a CR of a CR LF).
    const around = before.slice(storyText.length - 1);
    dropShown(shown(around).length - shown(around.slice(0, 1)).length, true);
    scrollStoryToEnd();
  }

  const partsOf = (parts) => [[STORY, story], [INPUT, input], [PROMPT, prompt]].filter(([bit]) => parts & bit).map(([, el]) => el);
  const cssColour = (c) => (/^#[0-9a-fA-F]{6}$/.test(String(c)) ? String(c) : null);

  // A font the browser lacks falls back to one of its kind: a typewriter font to another of
  // fixed width, a book face to a serif one, anything else to a plain sans-serif one.
  const FIXED = /^(courier( new)?|lucida console|lucida sans typewriter|consolas|fixedsys|terminal|monaco|.*\bmono(space)?)$/i;
  const SERIF = /^(times( new roman)?|georgia|garamond|book antiqua|palatino( linotype)?|century schoolbook|.*\bserif)$/i;
  function fallbackOf(family) {
    if (FIXED.test(family))
      return ', Courier, "Liberation Mono", "DejaVu Sans Mono", monospace';
    if (SERIF.test(family) && !/\bsans\b/i.test(family))
      return ', "Times New Roman", "Liberation Serif", "DejaVu Serif", serif';
    return ', "DejaVu Sans", system-ui, sans-serif';
  }

  function setTextFont(parts, family, pointSize) {
    family = String(family).trim();
    const stack = '"' + family.replace(/["\\]/g, '\\$&') + '"' + fallbackOf(family);
    for (const el of partsOf(parts)) {
      if (family)
        el.style.fontFamily = stack;
      if (Number.isFinite(pointSize) && pointSize > 0 && pointSize <= 200) {
        el.style.fontSize = pointSize + 'pt';
        el.style.setProperty('--tw-font-size', pointSize + 'pt'); // the least a phone's command line keeps
      }
    }
  }

  // The story's colours are the page's too, so that what stands beside the story (the end's
  // "The story is over.") is written in the story's text colour on the story's background.
  function setColour(parts, colour, property) {
    const c = cssColour(colour);
    if (!c)
      return;
    for (const el of partsOf(parts))
      el.style[property] = c;
    if (parts & STORY)
      document.body.style[property] = c;
  }
  const setForeColour = (parts, colour) => setColour(parts, colour, 'color');
  const setBackColour = (parts, colour) => setColour(parts, colour, 'backgroundColor');

  // A dialog answered once: its promise resolves with the answer, and the focus goes back.
  function openDialog(dialog, focus) {
    const before = document.activeElement;
    dialog.showModal();
    if (focus)
      focus.focus();
    return () => {
      if (dialog.open)
        dialog.close();
      if (before && before.focus)
        before.focus();
      for (const w of eventWaiters.splice(0))
        w();
    };
  }

  function messageBox(box) {
    const choices = BUTTONS[box && box.buttons] || BUTTONS.OkOnly;
    const dialog = $('message-box'), row = $('message-buttons');
    $('message-title').textContent = (box && box.title) || document.title;
    $('message-text').textContent = shown(String((box && box.text) || ''));
    dialog.setAttribute('role', box && (box.icon === 'Critical' || box.icon === 'Exclamation') ? 'alertdialog' : 'dialog');
    row.replaceChildren();
    const index = Math.min(Math.max(((box && box.defaultButton) || 1) - 1, 0), choices.length - 1);
    return new Promise((resolve) => {
      let done = null;
      const answer = (a) => {
        dialog.oncancel = null;
        done();
        resolve(a);
      };
      const buttons = choices.map(([label, value]) => {
        const b = document.createElement('button');
        b.type = 'button';
        b.textContent = label;
        b.dataset.answer = String(value);
        b.addEventListener('click', () => answer(value));
        row.appendChild(b);
        return b;
      });
      // Escape answers as the desktop's Escape does: Cancel where there is one, OK when alone.
      const escape = choices.some(([, v]) => v === ANSWER.CANCEL) ? ANSWER.CANCEL : choices.length === 1 ? ANSWER.OK : 0;
      dialog.oncancel = (e) => {
        e.preventDefault();
        if (escape)
          answer(escape);
      };
      done = openDialog(dialog, buttons[index]);
    });
  }

  function inputBox(box) {
    const dialog = $('input-box'), field = $('input-text');
    $('input-title').textContent = (box && box.title) || document.title;
    $('input-prompt').textContent = shown(String((box && box.prompt) || ''));
    field.type = box && box.password ? 'password' : 'text';
    field.value = (box && box.defaultText) || '';
    return new Promise((resolve) => {
      const done = openDialog(dialog, field);
      field.select();
      dialog.returnValue = '';
      dialog.addEventListener('close', () => {
        const text = dialog.returnValue === 'ok' ? field.value : null;
        done();
        resolve(text);
      }, { once: true });
    });
  }

  function chooseSavedGame(names) {
    const dialog = $('chooser'), list = $('chooser-list');
    list.replaceChildren(...(names || []).map((n) => {
      const o = document.createElement('option');
      o.textContent = n;
      o.value = n;
      return o;
    }));
    if (list.options.length)
      list.selectedIndex = 0;
    return new Promise((resolve) => {
      const done = openDialog(dialog, list);
      dialog.returnValue = '';
      list.ondblclick = () => dialog.close('ok');
      dialog.addEventListener('close', () => {
        const name = dialog.returnValue === 'ok' && list.selectedIndex >= 0 ? list.value : null;
        done();
        resolve(name);
      }, { once: true });
    });
  }

  function wakeWaiters() {
    for (const w of eventWaiters.splice(0))
      w();
  }

  const wait = (ms) => new Promise((resolve) => setTimeout(resolve, Math.max(0, Number(ms) || 0)));

  function waitForEvents() {
    return new Promise((resolve) => {
      eventWaiters.push(resolve);
      setTimeout(wakeWaiters, 100);
    });
  }

  function pressAnyKey() {
    return new Promise((resolve) => eventWaiters.push(resolve));
  }

  // Saved games in IndexedDB: one record per game, keyed by the adventure's fingerprint and
  // the name as SQL compares it (ASCII letters ignore case).
  const foldName = (name) => String(name).replace(/[A-Z]/g, (c) => c.toLowerCase());
  let dbPromise = null;
  function database() {
    if (!dbPromise) {
      dbPromise = new Promise((resolve, reject) => {
        if (!window.indexedDB)
          return reject(new Error('This browser keeps no saved games (IndexedDB is off).'));
        const open = indexedDB.open('taleweave', 1);
        open.onupgradeneeded = () => {
          const store = open.result.createObjectStore('savedGames', { keyPath: ['fingerprint', 'key'] });
          store.createIndex('adventure', 'fingerprint');
        };
        open.onsuccess = () => resolve(open.result);
        open.onerror = () => reject(open.error);
      });
    }
    return dbPromise;
  }

  async function transact(mode, work) {
    const db = await database();
    return new Promise((resolve, reject) => {
      const tx = db.transaction('savedGames', mode);
      let result;
      Promise.resolve(work(tx.objectStore('savedGames'), (r) => { result = r; })).catch(reject);
      tx.oncomplete = () => resolve(result);
      tx.onerror = () => reject(tx.error);
      tx.onabort = () => reject(tx.error || new Error('The saved game was not written.'));
    });
  }

  const request = (r) => new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });

  function checkedRecord(record) {
    if (!record || typeof record.name !== 'string' || record.name.trim() === '')
      throw new TypeError('A saved game needs a name.');
    if (!Array.isArray(record.objects))
      throw new TypeError('A saved game lists its objects.');
    if (record.flags !== null && record.flags !== undefined && typeof record.flags !== 'string')
      throw new TypeError('A saved game keeps its flags as a text.');
    const objects = record.objects.map((o) => ({
      id: o.id ?? null, desc: o.desc ?? null, name: o.name ?? null, location: o.location ?? null,
      startloc: o.startloc ?? null, carried: o.carried ?? null, worn: o.worn ?? null,
    }));
    return { name: record.name, location: record.location ?? null, objects, flags: record.flags ?? null };
  }

  const savedGames = {
    async names() {
      const all = await transact('readonly', (store, done) => request(store.index('adventure').getAll(fingerprint)).then(done));
      return all.sort((a, b) => a.number - b.number).map((r) => r.game.name);
    },
    async read(name) {
      const r = await transact('readonly', (store, done) => request(store.get([fingerprint, foldName(name)])).then(done));
      return r ? r.game : null;
    },
    async contains(name) {
      const r = await transact('readonly', (store, done) => request(store.getKey([fingerprint, foldName(name)])).then(done));
      return r !== undefined;
    },
    async write(record) {
      const game = checkedRecord(record);
      const key = foldName(game.name);
      // In one transaction: the same name keeps its number, a new one takes the next.
      await transact('readwrite', async (store) => {
        const old = await request(store.get([fingerprint, key]));
        let number = old ? old.number : 1;
        if (!old)
          for (const r of await request(store.index('adventure').getAll(fingerprint)))
            number = Math.max(number, r.number + 1);
        store.put({ fingerprint, key, number, game });
      });
    },
  };

  // The story is over (a No to another go, or the session ended on an error): the desktop's
  // program ends there; the page says so and offers to begin again in place of the command line.
  function sessionEnded(text) {
    ended = true;
    if (text)
      storyAppended(text);
    input.disabled = true;
    if (!adventureJson)
      return;
    command.hidden = true;
    ending.hidden = false;
    again.focus();
  }

  // A new story over the same adventure, as a new page would begin it: the saved games stay,
  // the last story's colours and fonts go.
  async function playAgain() {
    if (!runtime || !adventureJson || !ended)
      return;
    for (const el of [story, input, prompt, document.body])
      el.removeAttribute('style');
    ending.hidden = true;
    command.hidden = false;
    ended = false;
    history.length = 0;
    historyAt = 0;
    input.value = '';
    storyReplaced('');
    await startStory();
  }
  again.addEventListener('click', playAgain);

  function showProblem(text) {
    loading.hidden = true;
    storyAppended(text + '\n');
    story.setAttribute('aria-busy', 'false');
  }

  async function enterLine() {
    if (!runtime || turnRunning || ended || input.disabled)
      return;
    const line = input.value;
    if (line !== '' && history[history.length - 1] !== line)
      history.push(line);
    historyAt = history.length;
    turnRunning = true;
    try {
      await runtime.enter(line);
    } catch (e) {
      showProblem('The story stopped: ' + (e && e.message ? e.message : e));
    } finally {
      turnRunning = false;
    }
  }

  input.addEventListener('keydown', (e) => {
    wakeWaiters();
    if (runtime && runtime.key && runtime.key(e.key)) {
      e.preventDefault();
      return;
    }
    if (e.key === 'Enter') {
      e.preventDefault();
      enterLine();
    } else if (e.key === 'ArrowUp' && history.length) {
      e.preventDefault();
      historyAt = Math.max(0, historyAt - 1);
      input.value = history[historyAt];
    } else if (e.key === 'ArrowDown' && history.length) {
      e.preventDefault();
      historyAt = Math.min(history.length, historyAt + 1);
      input.value = historyAt < history.length ? history[historyAt] : '';
    }
  });
  document.addEventListener('keydown', (e) => {
    if (e.target !== input)
      wakeWaiters();
  });
  document.addEventListener('pointerdown', wakeWaiters);

  // The story takes the focus when it is tapped or clicked (it scrolls by keys), but typing
  // goes on in the command line: a tap gives the focus back unless it selected text, and a
  // key that types, pressed in the story, is the command line's (Space still scrolls it).
  const lineOpen = () => !input.disabled && !ended && !command.hidden;
  story.addEventListener('click', () => {
    const selection = window.getSelection();
    if (lineOpen() && (!selection || selection.isCollapsed))
      input.focus({ preventScroll: true });
  });
  story.addEventListener('keydown', (e) => {
    if (lineOpen() && e.key.length === 1 && e.key !== ' ' && !e.ctrlKey && !e.metaKey && !e.altKey)
      input.focus({ preventScroll: true });
  });

  let attached;
  const runtimeReady = new Promise((resolve) => { attached = resolve; });

  // A runtime file that is missing fails as a resource, which only the capture phase sees.
  document.addEventListener('error', (e) => {
    if (e.target && e.target.tagName === 'SCRIPT' && /taleweave-web\.js$/.test(e.target.src))
      showProblem('The web runtime (taleweave-web.js) is missing from this folder.');
  }, true);

  // Why adventure.json cannot be played, told apart as far as the browser lets: the page
  // opened as a file (where browsers fetch nothing), the server's answer, then the text.
  const DATA = 'The adventure (adventure.json)';
  const AGAIN = ' Release the adventure into this folder again.';
  const reasonOf = (e) => (e && e.message ? e.message : String(e));

  // Where well-formed UTF-8 stops: the offset of the first byte that is no part of a character.
  function firstNonUtf8(b) {
    for (let i = 0; i < b.length;) {
      const c = b[i];
      const n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
      if (n === 0 || i + n > b.length)
        return i;
      // The second byte's range keeps out overlong forms, surrogates and code points past U+10FFFF.
      const lo = c === 0xE0 ? 0xA0 : c === 0xF0 ? 0x90 : 0x80;
      const hi = c === 0xED ? 0x9F : c === 0xF4 ? 0x8F : 0xBF;
      if (n > 1 && (b[i + 1] < lo || b[i + 1] > hi))
        return i;
      for (let k = 2; k < n; ++k)
        if ((b[i + k] & 0xC0) !== 0x80)
          return i;
      i += n;
    }
    return b.length;
  }

  async function readAdventure() {
    const fromFile = location.protocol === 'file:';
    let response;
    try {
      response = await fetch('adventure.json');
    } catch (e) {
      throw new Error(fromFile ? DATA + ' could not be read: open this page through a web server. (' + reasonOf(e) + ')'
                               : DATA + ' could not be fetched: the web server did not answer. (' + reasonOf(e) + ')');
    }
    if (fromFile && !response.ok)
      throw new Error(DATA + ' could not be read: open this page through a web server.');
    const status = (response.status + ' ' + response.statusText).trim();
    if (response.status === 404 || response.status === 410)
      throw new Error(DATA + ' is missing from this page\'s folder on the web server (' + status + ').' + AGAIN);
    if (!response.ok)
      throw new Error(DATA + ' could not be fetched: the web server answered ' + status + '.');
    let bytes;
    try {
      bytes = new Uint8Array(await response.arrayBuffer());
    } catch (e) {
      throw new Error(DATA + ' could not be fetched whole. (' + reasonOf(e) + ')');
    }
    // Read as the runtime reads it: bytes that are no UTF-8 are refused, never shown as "\ufffd".
    let json;
    try {
      json = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    } catch (e) {
      throw new Error(DATA + ' is damaged: it is not UTF-8 text (byte ' + (firstNonUtf8(bytes) + 1) +
                      ' is not part of a character).' + AGAIN);
    }
    if (json.trim() === '')
      throw new Error(DATA + ' is empty.' + AGAIN);
    let data;
    try {
      data = JSON.parse(json);
    } catch (e) {
      // A release writes one object and a line break: text that opens one and never closes
      // it was cut short.
      const cut = /^\s*\{/.test(json) && !/\}\s*$/.test(json);
      throw new Error(DATA + (cut ? ' is damaged: it stops part way through. (' : ' is damaged: it is not JSON. (') +
                      reasonOf(e) + ')' + AGAIN);
    }
    if (!data || typeof data !== 'object' || data.format !== 'taleweave-web-adventure' || !Array.isArray(data.tables))
      throw new Error(DATA + ' is damaged: it is JSON, but not an adventure\'s data.' + AGAIN);
    return { json, data };
  }

  async function startStory() {
    loading.hidden = false;
    story.setAttribute('aria-busy', 'true');
    try {
      await runtime.start(adventureJson);
    } catch (e) {
      showProblem('The adventure could not be started: ' + (e && e.message ? e.message : e));
    } finally {
      loading.hidden = true;
      story.setAttribute('aria-busy', 'false');
    }
  }

  async function begin() {
    try {
      const read = await readAdventure();
      fingerprint = String(read.data.fingerprint || '');
      // The page is the adventure's: its title is the adventure's name, whatever the engine
      // puts in the caption of its window.
      if (typeof read.data.name === 'string' && read.data.name.trim() !== '')
        document.title = read.data.name;
      adventureJson = read.json;
    } catch (e) {
      showProblem(reasonOf(e));
      return;
    }
    await runtimeReady;
    await startStory();
  }

  window.TaleweaveHost = {
    STORY, INPUT, PROMPT, ALL: STORY | INPUT | PROMPT, ANSWER,
    attach(r) {
      runtime = r;
      attached();
    },
    storyAppended, storyReplaced, storyTruncated, scrollStoryToEnd,
    storyText: () => storyText,
    inputText: () => input.value,
    setInputText: (text) => { input.value = String(text); },
    setInputEnabled: (on) => { input.disabled = ended || !on; if (!input.disabled) input.focus(); },
    focusInput: () => { if (!input.disabled) input.focus(); },
    // The caption is the engine's window's; the page keeps the adventure's name as its title.
    caption: () => captionText,
    setCaption: (text) => { captionText = String(text); },
    setTextFont, setForeColour, setBackColour,
    setBusy: (on) => { story.setAttribute('aria-busy', on ? 'true' : 'false'); },
    messageBox, inputBox, chooseSavedGame, wait, waitForEvents, pressAnyKey,
    random: () => Math.random(),
    sessionEnded,
    savedGames,
    fingerprint: () => fingerprint,
  };

  begin();
})();
