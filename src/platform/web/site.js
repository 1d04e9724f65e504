// The page's own script, which the site build puts inside index.html: it loads the game's files
// with a progress bar, starts the game (and starts it anew after it has ended, from the files
// already loaded), shows the visible page on the canvas, hands the page's key, mouse and focus
// events to the game, suspends the game while the page is hidden, and lets the game's loop give
// the browser its turn. The game's own script reaches all this through page_glue.js.
//
// window.zorblaxFiles, set just before this script, names the files by their content:
// { script, wasm, data, worker, sizes: { wasm, data } }.

(function () {
  'use strict';

  var files = window.zorblaxFiles;
  var canvas = null;
  var stage = null;
  var context = null;
  var picture = null;  // ImageData of the canvas's size
  var pictureWords = null;
  var memory = null;  // the running game's memory, as page_glue.js hands it over
  var pixels = 0;  // address of the visible page in that memory
  var suspendedFlag = 0;  // address of the game's word that says the page is suspended
  var width = 320;
  var height = 240;
  var running = false;
  var events = [];
  var kEventLimit = 4096;
  // Figures for the tests and the benchmark: games started, flips since the last start, when
  // the first one came and when the first flipped frame was shown, the exit status once the
  // game has ended.
  var figures = { starts: 0, flips: 0, firstFlipMs: -1, firstPictureMs: -1, exitStatus: -1 };

  // Keys whose browser meaning would get in the way of the game: scrolling, moving the focus,
  // going back a page.
  var kKeptKeys = new Set([
    'Escape', 'Tab', 'Space', 'KeyP', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown',
    'Numpad4', 'Numpad6', 'Numpad8', 'Numpad2', 'PageUp', 'PageDown', 'Home', 'End',
    'Backspace', 'Enter', 'NumpadEnter'
  ]);

  function element(id) { return document.getElementById(id); }

  function setStatus(text) {
    var status = element('status');
    if (status) status.textContent = text;
  }

  // ---- The cover over the picture --------------------------------------------------------
  // It says what the page is waiting for: the files ("loading"), the first click or key that
  // lets the game hear the keyboard and make a sound ("start"), the player's return after the
  // page was hidden ("continue"), or a new game after the last one ended ("ended").
  var coverState = 'loading';

  function showCover(state, text, button) {
    coverState = state;
    var cover = element('cover');
    element('cover-text').textContent = text;
    var progress = element('progress');
    var again = element('play-again');
    // The progress bar keeps its room once the files are in, unless a button takes it.
    progress.classList.toggle('done', state !== 'loading');
    progress.hidden = !!button;
    again.hidden = !button;
    cover.style.cursor = state === 'ended' || state === 'failed' ? 'default' : 'pointer';
    cover.hidden = false;
  }

  function hideCover() {
    coverState = 'none';
    element('cover').hidden = true;
  }

  // What a click, key or pad button on the cover does; true when it was the cover's.
  function answerCover() {
    if (coverState === 'start') {
      hideCover();
      giveFocus();
      return true;
    }
    if (coverState === 'continue') {
      hideCover();
      resume();
      giveFocus();
      return true;
    }
    return coverState !== 'none';
  }

  // ---- Suspension ------------------------------------------------------------------------
  // While the page is hidden, and after it comes back until the player answers the cover, the
  // game waits in its next yield and its clock stands still: it resumes where it was, as if no
  // time had passed.
  var suspended = false;
  var suspendedAt = 0;
  var suspendedTotal = 0;
  var resumeWaiters = [];

  function now() {
    var t = performance.now();
    return t - suspendedTotal - (suspended ? t - suspendedAt : 0);
  }

  function setSuspendedFlag(value) {
    if (memory && suspendedFlag) memory.i32()[suspendedFlag >> 2] = value;
  }

  function suspend() {
    if (suspended || !running) return;
    suspended = true;
    suspendedAt = performance.now();
    setSuspendedFlag(1);
    takeFocus();
    push({ kind: 9 });
    // The sound stops with the game, and its music node with it.
    var sound = window.zorblaxSound;
    if (sound && sound.context.state === 'running') sound.context.suspend().catch(function () {});
  }

  function resume() {
    if (!suspended) return;
    suspendedTotal += performance.now() - suspendedAt;
    suspended = false;
    setSuspendedFlag(0);
    var sound = window.zorblaxSound;
    if (sound && sound.context.state === 'suspended') sound.context.resume().catch(function () {});
    resumeWaiters.splice(0).forEach(function (go) { go(); });
  }

  // ---- Events for the game ---------------------------------------------------------------
  var gameFocused = false;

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

  // The keyboard belongs to the game whenever the page is in front: a click or key on the page
  // says it is, even where no focus event came.
  function giveFocus() {
    if (coverState !== 'none' || suspended) return;
    if (!gameFocused) {
      gameFocused = true;
      push({ kind: 7 });
    }
    if (canvas && document.activeElement !== canvas) canvas.focus({ preventScroll: true });
  }

  // Releases that happen elsewhere never reach the page, so the game lets go of everything.
  function takeFocus() {
    if (gameFocused) push({ kind: 8 });
    gameFocused = false;
  }

  function isFullscreen() {
    return document.fullscreenElement === stage && stage !== null;
  }

  function pointerEvent(kind, e) {
    if (!canvas) return;
    var rect = canvas.getBoundingClientRect();
    push({
      kind: kind, button: e.button, x: e.clientX, y: e.clientY, left: rect.left, top: rect.top,
      width: rect.width, height: rect.height, fullscreen: isFullscreen() ? 1 : 0
    });
  }

  function typedCharacter(e) {
    var chars = Array.from(e.key);
    var printable = chars.length === 1;
    var typing = printable && !e.metaKey && (!e.ctrlKey || e.getModifierState('AltGraph'));
    var code = typing ? chars[0].codePointAt(0) : 0;
    return { printable: printable ? 1 : 0, character: code >= 1 && code <= 127 ? code : 0 };
  }

  function inCover(e) {
    var cover = element('cover');
    return cover && !cover.hidden && cover.contains(e.target);
  }

  // ---- The picture -----------------------------------------------------------------------
  // The largest whole magnification that fits the stage, counted in the screen's own pixels so
  // that it stays crisp on a high-density display too; where not even one fits, shrunk to fit.
  // The page's style sizes the canvas the same way before this runs.
  var placedRatio = 0;

  // On a touch screen, where the on-screen controls take the rest of the page and the screen's
  // pixels are small, the picture fills its stage instead.
  function placeCanvas() {
    if (!canvas) return;
    var ratio = window.devicePixelRatio || 1;
    placedRatio = ratio;
    var across = Math.floor(stage.clientWidth * ratio / width);
    var down = Math.floor(stage.clientHeight * ratio / height);
    var scale = touchSeen ? 0 : Math.min(across, down);
    var shown = scale >= 1 ? width * scale / ratio
                           : Math.min(stage.clientWidth, stage.clientHeight * width / height);
    canvas.style.width = shown + 'px';
    canvas.style.height = (shown * height / width) + 'px';
  }

  // Copies the visible page onto the canvas.
  function draw() {
    if (running && memory && pixels !== 0 && picture) {
      var words = memory.u32();
      var page = words.subarray(pixels >> 2, (pixels >> 2) + width * height);
      for (var i = 0; i < page.length; ++i) {
        var p = page[i];
        pictureWords[i] = 0xFF000000 | (p & 0xFF00) | ((p >> 16) & 0xFF) | ((p & 0xFF) << 16);
      }
      context.putImageData(picture, 0, 0);
      if (figures.firstPictureMs < 0 && figures.flips > 0) {
        figures.firstPictureMs = performance.now();
      }
    }
  }

  // One picture a display refresh at most, of whatever the visible page holds at that moment:
  // the game may be drawing on it (the pause does), and a refresh that comes while the game is
  // between two yields finds the page as the last yield left it. There is one chain of these
  // for the page's life, and only they count as refreshes: the turns learn the display's
  // period from them.
  function present() {
    refreshed(performance.now());
    // A change of the device-pixel ratio (a zoom, a move to another screen) need not resize
    // the window, and not every browser reports it as a change of resolution: it is looked for
    // here, once a refresh.
    if ((window.devicePixelRatio || 1) !== placedRatio) placeCanvas();
    pollPads();
    draw();
    requestAnimationFrame(present);
  }

  function listen() {
    window.addEventListener('keydown', function (e) {
      if (coverState !== 'none') {
        if (coverState === 'start' || coverState === 'continue') {
          e.preventDefault();
          answerCover();
        }
        return;
      }
      if (kKeptKeys.has(e.code)) e.preventDefault();
      giveFocus();
      var typed = typedCharacter(e);
      push({ kind: 1, code: e.code, character: typed.character, printable: typed.printable });
    });
    window.addEventListener('keyup', function (e) {
      if (coverState !== 'none') return;
      if (kKeptKeys.has(e.code)) e.preventDefault();
      push({ kind: 2, code: e.code });
    });
    window.addEventListener('mousemove', function (e) {
      // A real mouse takes the pointer back from the pad.
      if (padPointer) {
        padPointer = null;
        showPadPointer();
      }
      pointerEvent(3, e);
    });
    window.addEventListener('mousedown', function (e) {
      if (inCover(e)) return;
      // A click beside the picture keeps the keyboard with the game instead of moving it.
      e.preventDefault();
      giveFocus();
      pointerEvent(4, e);
    });
    window.addEventListener('mouseup', function (e) {
      if (!inCover(e)) pointerEvent(5, e);
    });
    document.addEventListener('mouseout', function (e) {
      if (e.relatedTarget === null) push({ kind: 6 });
    });
    document.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    window.addEventListener('focus', giveFocus);
    window.addEventListener('blur', takeFocus);
    document.addEventListener('visibilitychange', function () {
      if (document.hidden) {
        suspend();
      } else if (suspended) {
        push({ kind: 10 });
        showCover('continue', 'Paused: click, tap, or press a key or pad button');
      }
    });
    window.addEventListener('resize', placeCanvas);
    document.addEventListener('fullscreenchange', placeCanvas);

    // The click that lets the game hear the keyboard is not a click in the game.
    var cover = element('cover');
    var swallow = function (e) {
      if (e.target.tagName === 'BUTTON') return;
      e.stopPropagation();
      e.preventDefault();
    };
    cover.addEventListener('mousedown', swallow);
    element('play-again').addEventListener('click', function (e) {
      e.stopPropagation();
      playAgain();
    });
    cover.addEventListener('mouseup', function (e) {
      swallow(e);
      if (e.target.tagName !== 'BUTTON') answerCover();
    });
  }

  // ---- Touch -----------------------------------------------------------------------------
  // A touch screen plays with the on-screen controls, each a key held while a finger is on it,
  // and with taps on the picture: a tap is a click where it lands and also holds Enter for a
  // moment, as a key that dismisses a level's banner and means nothing in play.
  var touchSeen = false;
  var kTapHoldMs = 120;
  var kTapPressDelayMs = 50;

  function seeTouch() {
    if (touchSeen) return;
    touchSeen = true;
    document.body.classList.add('touch');
    placeCanvas();
  }

  // What the keys the controls stand for type, as a keyboard's would.
  var kTyped = { Space: 32, KeyP: 112 };

  function pressKey(code) {
    var character = kTyped[code] || 0;
    push({ kind: 1, code: code, character: character, printable: character ? 1 : 0 });
  }
  function releaseKey(code) { push({ kind: 2, code: code }); }

  // A touch on a cover answers it, as a click does; true when the touch was the cover's.
  function touchCover() {
    if (coverState === 'start' || coverState === 'continue') {
      answerCover();
      return true;
    }
    return coverState !== 'none';
  }

  function listenControl(button) {
    var code = button.getAttribute('data-code');
    var fingers = new Set();
    var end = function (e) {
      e.preventDefault();
      Array.prototype.forEach.call(e.changedTouches, function (t) {
        fingers.delete(t.identifier);
      });
      if (fingers.size === 0 && button.classList.contains('held')) {
        button.classList.remove('held');
        releaseKey(code);
      }
    };
    button.addEventListener('touchstart', function (e) {
      e.preventDefault();
      seeTouch();
      if (touchCover()) return;
      giveFocus();
      Array.prototype.forEach.call(e.changedTouches, function (t) {
        fingers.add(t.identifier);
      });
      if (!button.classList.contains('held')) {
        button.classList.add('held');
        pressKey(code);
      }
    });
    button.addEventListener('touchend', end);
    button.addEventListener('touchcancel', end);
  }

  function listenTouch() {
    window.addEventListener('touchstart', seeTouch, { capture: true, passive: true });
    Array.prototype.forEach.call(document.querySelectorAll('.controls button'), listenControl);
    var tapFinger = null;
    var tapStarted = 0;
    var tapPlace = null;
    var tapPress = null;
    var tapReleased = false;
    var at = function (t) { return { button: 0, clientX: t.clientX, clientY: t.clientY }; };
    stage.addEventListener('touchstart', function (e) {
      if (inCover(e) && e.target.tagName === 'BUTTON') return;  // Play again clicks as it is
      e.preventDefault();
      if (touchCover() || tapFinger !== null) return;
      giveFocus();
      var t = e.changedTouches[0];
      tapFinger = t.identifier;
      tapStarted = performance.now();
      // A finger, unlike a mouse, is nowhere before it lands, and the menu counts a press only
      // where it saw the pointer over the picture without it: the finger first comes over the
      // picture, and its press follows a moment later.
      pointerEvent(3, at(t));
      tapPlace = at(t);
      tapReleased = false;
      tapPress = setTimeout(function () {
        tapPress = null;
        pointerEvent(4, tapPlace);
        if (tapReleased) pointerEvent(5, tapPlace);
      }, kTapPressDelayMs);
      pressKey('Enter');
    });
    stage.addEventListener('touchmove', function (e) {
      Array.prototype.forEach.call(e.changedTouches, function (t) {
        if (t.identifier !== tapFinger) return;
        tapPlace = at(t);
        pointerEvent(3, tapPlace);
      });
    });
    var end = function (e) {
      Array.prototype.forEach.call(e.changedTouches, function (t) {
        if (t.identifier !== tapFinger) return;
        tapFinger = null;
        tapPlace = at(t);
        if (tapPress !== null) tapReleased = true; else pointerEvent(5, tapPlace);
        // A tap shorter than a frame or two must still be seen held.
        setTimeout(function () { releaseKey('Enter'); },
                   Math.max(0, kTapHoldMs - (performance.now() - tapStarted)));
      });
    };
    stage.addEventListener('touchend', end);
    stage.addEventListener('touchcancel', end);
  }

  // ---- Gamepads --------------------------------------------------------------------------
  // The pad that counts is the first that moves. Its controls are read once a display refresh
  // and each change goes to the game as a pad event, which the game's input takes as the
  // desktop's pads: the D-pad and left stick move, A, X, right shoulder and right trigger fire,
  // Start pauses, Back is Escape. The sticks also move the pointer, which in the title menu A
  // clicks with; the page shows where it is while a pad moves it. Buttons and axes follow the
  // browser's standard layout.
  var kPadControls = 10;  // PadControl in platform/input/pad_controls.h, in its order
  var kPadDeadZone = 8192 / 32767;
  var kPadPointerSpeed = 300;  // picture pixels a second at full push
  var kPadLongestStep = 0.05;  // seconds: a stall is not made up for by a jump
  var activePad = null;
  var padDown = [];
  var padPointer = null;  // in picture pixels
  var padPolled = 0;

  function pressed(pad, index) {
    var button = pad.buttons[index];
    return !!button && (button.pressed || button.value > kPadDeadZone);
  }

  function padControls(pad) {
    var x = pad.axes[0] || 0;
    return [pressed(pad, 14), pressed(pad, 15), x < -kPadDeadZone, x > kPadDeadZone,
            pressed(pad, 0), pressed(pad, 2), pressed(pad, 5), pressed(pad, 7),
            pressed(pad, 9), pressed(pad, 8)];
  }

  // Picture pixels a second that an axis asks for: none inside the dead zone, then growing
  // with the square of the push, so a small push places the pointer to the pixel.
  function pointerSpeed(value) {
    var push = Math.min(1, (Math.abs(value) - kPadDeadZone) / (1 - kPadDeadZone));
    if (!(push > 0)) return 0;
    return (value < 0 ? -1 : 1) * kPadPointerSpeed * push * push;
  }

  function showPadPointer() {
    var marker = element('pad-pointer');
    if (!marker || !canvas) return;
    if (!padPointer) {
      marker.hidden = true;
      return;
    }
    var rect = canvas.getBoundingClientRect();
    var stageRect = stage.getBoundingClientRect();
    marker.style.left = (rect.left - stageRect.left + padPointer.x * rect.width / width) + 'px';
    marker.style.top = (rect.top - stageRect.top + padPointer.y * rect.height / height) + 'px';
    marker.hidden = false;
  }

  function movePadPointer(pad, seconds) {
    var vx = pointerSpeed(pad.axes[2] || 0) + pointerSpeed(pad.axes[0] || 0);
    var vy = pointerSpeed(pad.axes[3] || 0) + pointerSpeed(pad.axes[1] || 0);
    if (vx === 0 && vy === 0) return;
    if (!padPointer) padPointer = { x: width / 2, y: height / 2 };
    padPointer.x = Math.min(width - 0.5, Math.max(0, padPointer.x + vx * seconds));
    padPointer.y = Math.min(height - 0.5, Math.max(0, padPointer.y + vy * seconds));
    var rect = canvas.getBoundingClientRect();
    pointerEvent(3, { clientX: rect.left + padPointer.x * rect.width / width,
                      clientY: rect.top + padPointer.y * rect.height / height });
    showPadPointer();
  }

  function pollPads() {
    var now = performance.now();
    var seconds = Math.min(kPadLongestStep, (now - padPolled) / 1000);
    padPolled = now;
    if (!navigator.getGamepads) return;
    var pads = Array.prototype.filter.call(navigator.getGamepads() || [], function (p) {
      return p && p.connected !== false;
    });
    var pad = activePad === null ? null : pads.filter(function (p) {
      return p.index === activePad;
    })[0];
    if (!pad) {
      // An unplugged pad never reports its releases.
      if (activePad !== null) releasePad();
      activePad = null;
      pad = pads.filter(function (p) {
        return padControls(p).some(Boolean) || p.axes.some(function (a) {
          return Math.abs(a) > kPadDeadZone;
        });
      })[0];
      if (!pad) return;
      activePad = pad.index;
    }
    var controls = padControls(pad);
    for (var c = 0; c < kPadControls; ++c) {
      if (controls[c] === !!padDown[c]) continue;
      padDown[c] = controls[c];
      if (controls[c]) {
        // A pad button answers a cover as a key does, and is no press in the game; after a
        // game, A or Start plays again.
        if (coverState === 'ended' && (c === 4 || c === 8)) {
          playAgain();
          continue;
        }
        if (answerCover()) continue;
        giveFocus();
        push({ kind: 11, button: c });
      } else {
        push({ kind: 12, button: c });
      }
    }
    if (coverState === 'none') movePadPointer(pad, seconds);
  }

  function releasePad() {
    for (var c = 0; c < kPadControls; ++c) {
      if (padDown[c]) push({ kind: 12, button: c });
      padDown[c] = false;
    }
  }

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

  // ---- What the game calls (through page_glue.js) ----------------------------------------
  var page = {
    figures: figures,

    attach: function (gameMemory) {
      memory = gameMemory;
      return page;
    },

    open: function (w, h, fullscreen, flagAddress) {
      width = w;
      height = h;
      suspendedFlag = flagAddress;
      setSuspendedFlag(suspended ? 1 : 0);
      if (canvas.width !== w) canvas.width = w;
      if (canvas.height !== h) canvas.height = h;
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
      memory.f64().set(numbers, address >> 3);
      memory.writeText(e.code || '', address + numbers.length * 8, 32);
      return 1;
    },

    now: now,

    // A suspended page lets the game go on only once the player is back. The pads are read
    // at every yield too: display refreshes may come rarely while the game runs flat out.
    pause: function (milliseconds) {
      if (!suspended) pollPads();
      return new Promise(function (resolve) {
        var go = function () {
          if (milliseconds > 0) {
            setTimeout(resolve, milliseconds);
          } else {
            yieldTurn(resolve);
          }
        };
        if (suspended) resumeWaiters.push(go); else go();
      });
    },

    stop: function (status) {
      // The last picture, shown at once; a present() here would start a second chain of
      // refreshes, each one after the first seen as a refresh a moment after the last.
      draw();
      running = false;
      // The sound ends with the game: the music's node would otherwise call into a program
      // that is no longer there.
      var sound = window.zorblaxSound;
      if (sound && sound.context.state !== 'closed') {
        if (sound.music) {
          sound.music.onaudioprocess = null;
          sound.music.disconnect();
        }
        sound.context.close().catch(function () {});
      }
      memory = null;
      pixels = 0;
      events.length = 0;
      gameFocused = false;
      figures.exitStatus = status;
      if (isFullscreen()) document.exitFullscreen().catch(function () {});
      setStatus('The game has ended.');
      showCover('ended', 'The game has ended.', true);
      element('play-again').focus({ preventScroll: true });
    }
  };
  window.zorblaxSite = page;

  // ---- Loading and starting --------------------------------------------------------------
  var loaded = { wasm: 0, data: 0 };
  var wasmModule = null;
  var dataBuffer = null;

  function showProgress() {
    var total = files.sizes.wasm + files.sizes.data;
    var bar = document.querySelector('#progress div');
    var part = Math.min(1, (loaded.wasm + loaded.data) / total);
    if (bar) bar.style.width = (100 * part).toFixed(1) + '%';
    var progress = element('progress');
    if (progress) progress.setAttribute('aria-valuenow', Math.round(100 * part));
  }

  // The file's bytes, counted into the progress bar as they come: the count is of the file
  // itself, whatever compression the server chose on the way.
  function fetchCounted(url, name) {
    return fetch(url).then(function (response) {
      if (!response.ok) throw new Error(url + ': ' + response.status);
      if (!response.body || !response.body.getReader) {
        return response.arrayBuffer().then(function (buffer) {
          loaded[name] = buffer.byteLength;
          showProgress();
          return buffer;
        });
      }
      var reader = response.body.getReader();
      var parts = [];
      var read = function () {
        return reader.read().then(function (step) {
          if (step.done) {
            var whole = new Uint8Array(loaded[name]);
            var at = 0;
            parts.forEach(function (part) { whole.set(part, at); at += part.length; });
            return whole.buffer;
          }
          parts.push(step.value);
          loaded[name] += step.value.length;
          showProgress();
          return read();
        });
      };
      return read();
    });
  }

  function loadScript(url) {
    return new Promise(function (resolve, reject) {
      var script = document.createElement('script');
      script.src = url;
      script.async = true;
      script.onload = resolve;
      script.onerror = function () { reject(new Error(url + ' did not load')); };
      document.head.appendChild(script);
    });
  }

  function start() {
    running = true;
    events.length = 0;
    figures.starts++;
    figures.flips = 0;
    figures.firstFlipMs = -1;
    figures.firstPictureMs = -1;
    figures.exitStatus = -1;
    setStatus('Running');
    window.createZorblax({
      // Both come from the loads above, and again from there for another game.
      instantiateWasm: function (imports, receive) {
        WebAssembly.instantiate(wasmModule, imports).then(function (instance) {
          receive(instance, wasmModule);
        });
        return {};
      },
      getPreloadedPackage: function () { return dataBuffer; },
      locateFile: function (path) { return path; }
    }).catch(function () {});
  }

  function playAgain() {
    if (running || !wasmModule) return;
    hideCover();
    start();
    giveFocus();
  }

  function begin() {
    canvas = element('screen');
    stage = element('stage');
    context = canvas.getContext('2d');
    listen();
    listenTouch();
    placeCanvas();
    requestAnimationFrame(present);
    showProgress();
    loading.then(function (results) {
      wasmModule = results[0];
      dataBuffer = results[1];
      showCover('start', 'Click or press a key to play');
      start();
    }).catch(function (error) {
      showCover('failed', 'The game could not load: ' + error.message);
      setStatus('Not loaded');
    });
    // Once everything is in, the site is kept for the next visit and for playing offline.
    if ('serviceWorker' in navigator && files.worker) {
      window.addEventListener('load', function () {
        // A kept site asks for a newer worker at each visit, so a new version is what the
        // next visit gets.
        navigator.serviceWorker.register(files.worker).then(function (registration) {
          return registration.update();
        }).catch(function () {});
      });
    }
  }

  // The downloads start at once, while the rest of the page is still being read.
  var loading = Promise.all([
    fetchCounted(files.wasm, 'wasm').then(function (bytes) { return WebAssembly.compile(bytes); }),
    fetchCounted(files.data, 'data'),
    loadScript(files.script)
  ]);

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', begin);
  } else {
    begin();
  }
})();
