// The page side of the browser platform: it shows the visible page on the canvas, hands the
// page's key, mouse and focus events to the game, and lets the game's loop give the browser its
// turn. It runs inside the game's own script, before the program starts; the page brings the
// elements it names (a canvas "screen" inside a "stage", a "cover" and a "status" line).

Module.zorblaxPage = (function () {
  'use strict';

  var canvas = null;
  var stage = null;
  var context = null;
  var picture = null;  // ImageData of the canvas's size
  var pictureWords = null;
  var pixels = 0;  // address of the visible page in the program's memory
  var width = 0;
  var height = 0;
  var running = true;
  var events = [];
  var kEventLimit = 4096;
  // Figures for the benchmark: flips since the start, when the first one came and when the
  // first flipped frame was shown, and the exit status once the game has ended.
  var figures = { flips: 0, firstFlipMs: -1, firstPictureMs: -1, exitStatus: -1 };

  // Keys whose browser meaning would get in the way of the game: scrolling, moving the focus,
  // going back a page.
  var kKeptKeys = new Set([
    'Escape', 'Tab', 'Space', 'KeyP', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown',
    'Numpad4', 'Numpad6', 'Numpad8', 'Numpad2', 'PageUp', 'PageDown', 'Home', 'End',
    'Backspace', 'Enter', 'NumpadEnter'
  ]);

  // The game's loop gives the browser its turn about every 8 ms. A turn normally goes through a
  // channel message, which comes back as soon as the browser has run what was waiting (input,
  // drawing), without the clamping that timers get after a few rounds or in a hidden tab. But
  // some browsers (Firefox) put channel messages before their display refresh, and a loop of
  // them starves it to a few pictures a second: so once a refresh is overdue, the turn waits
  // for it instead, and the game goes on right after that picture.
  var channel = new MessageChannel();
  var wakeUp = null;
  channel.port1.onmessage = function () {
    var wake = wakeUp;
    wakeUp = null;
    if (wake) wake();
  };

  function nextTurn(resolve) {
    wakeUp = resolve;
    channel.port2.postMessage(0);
  }

  // The display's refresh period, learnt from the shortest recent intervals between two
  // refreshes; a refresh is overdue a little after one period, and one that has not come for
  // many periods has stopped (a hidden or covered page), so nothing waits for it then.
  var refreshPeriod = 1000 / 60;
  var lastRefresh = -1;
  var refreshWaiter = null;
  var kOverdue = 1.2;
  var kStopped = 6;

  function refreshed(now) {
    if (lastRefresh >= 0) {
      var interval = Math.min(Math.max(now - lastRefresh, 4), 50);
      refreshPeriod = interval < refreshPeriod ? interval
                                                : refreshPeriod + (interval - refreshPeriod) / 32;
    }
    lastRefresh = now;
    var waiter = refreshWaiter;
    refreshWaiter = null;
    if (waiter) nextTurn(waiter);
  }

  function yieldTurn(resolve) {
    var since = performance.now() - lastRefresh;
    if (lastRefresh < 0 || document.hidden || since < refreshPeriod * kOverdue ||
        since > refreshPeriod * kStopped) {
      nextTurn(resolve);
      return;
    }
    var done = false;
    var once = function () {
      if (done) return;
      done = true;
      if (refreshWaiter === once) refreshWaiter = null;
      resolve();
    };
    refreshWaiter = once;
    // A refresh that never comes (the page covered meanwhile) holds the game up no longer
    // than that.
    setTimeout(once, refreshPeriod * 2);
  }

  function isFullscreen() {
    return document.fullscreenElement === stage && stage !== null;
  }

  // The game takes the events in whenever it yields, but it may sleep for seconds (the game
  // over does): pointer moves in a row make one, so a long sleep cannot pile them up, and the
  // limit only guards against a page the game no longer reads.
  function push(event) {
    if (!running) return;
    var last = events[events.length - 1];
    if (event.kind === 3 && last && last.kind === 3) {
      events[events.length - 1] = event;
      return;
    }
    if (events.length >= kEventLimit) events.shift();
    events.push(event);
  }

  // The game hears the keyboard and the mouse while it has the focus. A focus event may never
  // come (a browser driven by automation, a page that never believes it is in front), so a key
  // or a click on the game is taken as the sign that it has the focus too.
  var gameFocused = false;

  function gainFocus() {
    if (gameFocused) return;
    gameFocused = true;
    push({ kind: 7 });
  }

  function loseFocus() {
    gameFocused = false;
    push({ kind: 8 });
  }

  function pointerEvent(kind, e) {
    var rect = canvas.getBoundingClientRect();
    push({
      kind: kind, button: e.button, x: e.clientX, y: e.clientY, left: rect.left, top: rect.top,
      width: rect.width, height: rect.height, fullscreen: isFullscreen() ? 1 : 0
    });
  }

  // The picture at the largest whole magnification that fits the stage, counted in the
  // screen's own pixels so that it stays crisp on a high-density display too.
  function placeCanvas() {
    if (!canvas || width === 0) return;
    var ratio = window.devicePixelRatio || 1;
    var across = Math.floor(stage.clientWidth * ratio / width);
    var down = Math.floor(stage.clientHeight * ratio / height);
    var scale = Math.max(1, Math.min(across, down));
    canvas.style.width = (width * scale / ratio) + 'px';
    canvas.style.height = (height * scale / ratio) + 'px';
  }

  function typedCharacter(e) {
    var chars = Array.from(e.key);
    var printable = chars.length === 1;
    var typing = printable && !e.metaKey && (!e.ctrlKey || e.getModifierState('AltGraph'));
    var code = typing ? chars[0].codePointAt(0) : 0;
    return { printable: printable ? 1 : 0, character: code >= 1 && code <= 127 ? code : 0 };
  }

  function listen() {
    canvas.addEventListener('keydown', function (e) {
      if (kKeptKeys.has(e.code)) e.preventDefault();
      gainFocus();
      var typed = typedCharacter(e);
      push({ kind: 1, code: e.code, character: typed.character, printable: typed.printable });
    });
    canvas.addEventListener('keyup', function (e) {
      if (kKeptKeys.has(e.code)) e.preventDefault();
      push({ kind: 2, code: e.code });
    });
    window.addEventListener('mousemove', function (e) { pointerEvent(3, e); });
    canvas.addEventListener('mousedown', gainFocus);
    window.addEventListener('mousedown', function (e) { pointerEvent(4, e); });
    window.addEventListener('mouseup', function (e) { pointerEvent(5, e); });
    document.addEventListener('mouseout', function (e) {
      if (e.relatedTarget === null) push({ kind: 6 });
    });
    canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    canvas.addEventListener('focus', function () {
      if (document.hasFocus()) gainFocus();
    });
    canvas.addEventListener('blur', loseFocus);
    window.addEventListener('focus', function () {
      if (document.activeElement === canvas) gainFocus();
    });
    window.addEventListener('blur', loseFocus);
    document.addEventListener('visibilitychange', function () {
      if (document.hidden) loseFocus();
    });
    window.addEventListener('resize', placeCanvas);
    document.addEventListener('fullscreenchange', placeCanvas);

    var cover = document.getElementById('cover');
    if (cover) {
      // The click that lets the game hear the keyboard is not a click in the game.
      var swallow = function (e) { e.stopPropagation(); e.preventDefault(); };
      cover.addEventListener('mousedown', swallow);
      cover.addEventListener('mouseup', function (e) {
        swallow(e);
        if (!running) return;
        cover.hidden = true;
        canvas.focus();
        gainFocus();
      });
    }
  }

  // One picture a display refresh at most, of whatever the visible page holds at that moment:
  // the game may be drawing on it (the pause does), and a refresh that comes while the game is
  // between two yields finds the page as the last yield left it.
  function present() {
    refreshed(performance.now());
    if (running && pixels !== 0 && picture) {
      var page = HEAPU32.subarray(pixels >> 2, (pixels >> 2) + width * height);
      for (var i = 0; i < page.length; ++i) {
        var p = page[i];
        pictureWords[i] = 0xFF000000 | (p & 0xFF00) | ((p >> 16) & 0xFF) | ((p & 0xFF) << 16);
      }
      context.putImageData(picture, 0, 0);
      if (figures.firstPictureMs < 0 && figures.flips > 0) {
        figures.firstPictureMs = performance.now();
      }
    }
    if (running) requestAnimationFrame(present);
  }

  function setStatus(text) {
    var status = document.getElementById('status');
    if (status) status.textContent = text;
  }

  return {
    figures: figures,

    open: function (w, h, fullscreen) {
      if (!canvas) {
        canvas = document.getElementById('screen');
        stage = document.getElementById('stage') || canvas.parentElement;
        context = canvas.getContext('2d');
        listen();
        requestAnimationFrame(present);
      }
      width = w;
      height = h;
      canvas.width = w;
      canvas.height = h;
      picture = context.createImageData(w, h);
      pictureWords = new Uint32Array(picture.data.buffer);
      // Full screen needs a click that happened a moment ago; Start is one. A refusal leaves
      // the game in the page, as a window.
      if (fullscreen && !isFullscreen() && stage.requestFullscreen) {
        // Escape belongs to the game (it ends a game, cuts a story short); where the browser
        // lets a full-screen page keep it, holding it down still leaves full screen.
        stage.requestFullscreen().then(function () {
          if (navigator.keyboard && navigator.keyboard.lock) {
            return navigator.keyboard.lock(['Escape']);
          }
        }).catch(function () {});
      } else if (!fullscreen && isFullscreen()) {
        document.exitFullscreen().catch(function () {});
      }
      placeCanvas();
    },

    show: function (address) { pixels = address; },

    flipped: function () {
      if (figures.flips++ === 0) figures.firstFlipMs = performance.now();
    },

    // Writes the oldest waiting event into the program's WebEvent at `address`; 0 when none.
    nextEvent: function (address) {
      var e = events.shift();
      if (!e) return 0;
      var numbers = [e.kind, e.character || 0, e.printable || 0, e.button || 0, e.x || 0, e.y || 0,
                     e.left || 0, e.top || 0, e.width || 0, e.height || 0, e.fullscreen || 0];
      HEAPF64.set(numbers, address >> 3);
      stringToUTF8(e.code || '', address + numbers.length * 8, 32);
      return 1;
    },

    pause: function (milliseconds) {
      return new Promise(function (resolve) {
        if (milliseconds > 0) {
          setTimeout(resolve, milliseconds);
        } else {
          yieldTurn(resolve);
        }
      });
    },

    stop: function (status) {
      present();
      running = false;
      // The sound ends with the game: the music's node would otherwise call into a program
      // that is no longer there.
      var sound = Module.zorblaxSound;
      if (sound) {
        if (sound.music) {
          sound.music.onaudioprocess = null;
          sound.music.disconnect();
        }
        sound.context.close().catch(function () {});
      }
      figures.exitStatus = status;
      if (isFullscreen()) document.exitFullscreen().catch(function () {});
      var message = 'The game has ended. Reload the page to play again.';
      setStatus(message);
      var cover = document.getElementById('cover');
      if (cover) {
        cover.textContent = '';
        var label = document.createElement('span');
        label.textContent = message;
        cover.appendChild(label);
        cover.style.cursor = 'default';
        cover.hidden = false;
      }
    }
  };
})();
