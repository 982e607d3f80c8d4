// JavaScript that the game's module must carry although no C++ calls it by
// name: SDL's audio resumes the page's audio context and calls back into the
// wasm through these.
mergeInto(LibraryManager.library, {
  inkblade_audio_support__deps: ['$autoResumeAudioContext', '$dynCall'],
  inkblade_audio_support: function () {},
});
