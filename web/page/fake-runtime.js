// The page's test stand-in for the runtime, written into a release only by --fake-runtime. It
// plays no adventure: it shows the adventure's name, echoes each line and, for a few words,
// uses the host as the real runtime will (a box, an input box, a timed wait, a key, saved
// games, colours, the story's end tidied, the end of the game, whose N ends the story as the
// engine's does).
'use strict';

(function () {
  const host = window.TaleweaveHost;
  const say = (text) => host.storyAppended(text + '\r\n');
  const answers = { 1: 'OK', 2: 'Cancel', 3: 'Abort', 4: 'Retry', 5: 'Ignore', 6: 'Yes', 7: 'No' };
  let gameOver = false;

  host.attach({
    async start(json) {
      gameOver = false;
      const adventure = JSON.parse(json);
      host.setCaption('Taleweave   ' + adventure.name);
      say('Test runtime: ' + adventure.name + ' (' + adventure.tables.length + ' tables)');
      host.setInputEnabled(true);
    },

    async enter(line) {
      host.setInputText('');
      say('[' + line + ']');
      const words = line.trim().split(/\s+/);
      const verb = words[0].toLowerCase();
      const rest = words.slice(1).join(' ');
      host.setInputEnabled(false);
      switch (verb) {
      case 'box': {
        const a = await host.messageBox({ text: 'Open the door?', title: 'Question', buttons: rest || 'YesNo', icon: 'Question' });
        say('Answer: ' + answers[a]);
        break;
      }
      case 'ask': {
        const text = await host.inputBox({ prompt: 'Please type the name of your saved game', title: 'Taleweave' });
        say(text === null ? 'No name given.' : 'Name: ' + text);
        break;
      }
      case 'wait':
        host.setInputText('Waiting...');
        await host.wait(Number(rest) || 100);
        host.setInputText('');
        say('Waited.');
        break;
      case 'key':
        say('Press any key');
        await host.pressAnyKey();
        say('Key pressed.');
        break;
      case 'save':
        await host.savedGames.write({
          name: rest, location: 3, flags: '0,1,5',
          objects: [{ id: 1, desc: 'a brass lamp', name: 'lamp', location: -1, startloc: 3, carried: 1, worn: 0 }],
        });
        say('Game has been saved as ' + rest);
        break;
      case 'load': {
        const game = await host.savedGames.read(rest);
        say(game ? 'Game ' + game.name + ' loaded: ' + JSON.stringify(game) : 'There is no saved game ' + rest);
        break;
      }
      case 'games':
        say('Saved games: ' + (await host.savedGames.names()).join(', '));
        break;
      case 'choose': {
        const name = await host.chooseSavedGame(await host.savedGames.names());
        say(name === null ? 'Nothing chosen.' : 'Chosen: ' + name);
        break;
      }
      case 'colours':
        host.setForeColour(host.ALL, '#ffff00');
        host.setBackColour(host.ALL, '#000080');
        host.setTextFont(host.STORY, 'Courier New', 14);
        say('Colours set.');
        break;
      case 'tidy':
        host.storyAppended('Tidied.\r\n\r\n\r\n');
        host.storyTruncated(4, host.storyText().slice(0, -4));
        break;
      case 'cls':
        host.storyReplaced('');
        break;
      case 'quit':
        host.sessionEnded('The story has ended.\r\n');
        return;
      case 'long': // one word of that many letters, then a line
        say('w'.repeat(Number(rest) || 1000) + 'END');
        say('After the long word.');
        break;
      case 'end':
        say('You have won.');
        say('Would you like another go?');
        gameOver = true;
        break;
      default:
        say('You typed: ' + line);
      }
      host.setInputEnabled(true);
    },

    // After the game, N ends the story (the engine's host ends the session there).
    key(key) {
      if (!gameOver || (key !== 'n' && key !== 'N'))
        return false;
      gameOver = false;
      host.sessionEnded('');
      return true;
    },
  });
})();
