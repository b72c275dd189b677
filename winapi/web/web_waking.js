// The stand-in's waits (Asyncify) end as a browser callback wakes the program. exit()
// unwinds the program with a thrown ExitStatus back to the callback that woke it last:
// that is its end, told to the page already (onExit), and no error.
Module['viewerRun'] = function (wakeUp) {
  try {
    wakeUp();
  } catch (e) {
    if (!e || e.name !== 'ExitStatus') throw e;
  }
};

// From an event's listener, in a task of its own, so that the program never runs inside
// the dispatch of an event it may cause.
Module['viewerResume'] = function (wakeUp) {
  Promise.resolve().then(function () {
    Module.viewerRun(wakeUp);
  });
};
