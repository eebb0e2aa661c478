// The drawing buffer's pixels per CSS pixel. SDL sizes the canvas by this and
// scales the mouse and fingers by the canvas, so capping it here caps both the
// same way. A 3x phone would otherwise draw 2532 x 1170 pixels a frame, more
// than its GPU keeps at 60 frames a second; 1.5x keeps text crisp.
// Module.pixelRatioCap (web/pre.js, ?pixel-ratio=R) sets another cap.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio__sig: 'd',
  emscripten_get_device_pixel_ratio: function () {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    var cap = Module.pixelRatioCap > 0 ? Module.pixelRatioCap : 1.5;
    return Math.min(ratio, cap);
  },
});
