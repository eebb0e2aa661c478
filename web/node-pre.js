// Runs before a test program of the web toolchain under Node (cmake/WebNavTests.cmake):
// the toolchain's loader would fetch() its wasm by file path, which Node's
// fetch refuses, so the bytes are handed over read.
var Module = typeof Module !== 'undefined' ? Module : {};
Module.wasmBinary = require('fs').readFileSync(__filename.replace(/\.js$/, '.wasm'));
