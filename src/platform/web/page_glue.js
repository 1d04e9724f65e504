// Joins this run of the game to the page's script (site.js, inside index.html), which keeps the
// canvas, the events, the suspension and the loading from one game to the next: it gets this
// run's memory, and the platform's calls reach the page through Module.zorblaxPage. It runs
// inside the game's own script, before the program starts.

Module.zorblaxPage = window.zorblaxSite.attach({
  u32: function () { return HEAPU32; },
  i32: function () { return HEAP32; },
  f64: function () { return HEAPF64; },
  writeText: function (text, address, size) { stringToUTF8(text, address, size); }
});
