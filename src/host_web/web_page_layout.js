// SPDX-License-Identifier: GPL-2.0-or-later
// The picture: the canvas it is shown on, sharp at every size, and the
// full-screen control, which never lies over it.
var zirkLayout = {
  canvas: null,
  context: null,
  picture: null,   // the 640 x 480 picture as the program gave it
  enlarged: null,  // the picture at a whole multiple, for the sharp scale
  imageData: null,
  control: {over: false, timer: 0},

  openDisplay: function() {
    this.canvas = document.getElementById('screen');
    if (!this.canvas) return false;
    this.context = this.canvas.getContext('2d', {alpha: false});
    this.picture = document.createElement('canvas');
    this.picture.width = 640;
    this.picture.height = 480;
    this.pictureContext = this.picture.getContext('2d', {alpha: false});
    this.enlarged = document.createElement('canvas');
    this.layout();
    return true;
  },
  // The canvas fills the window keeping 4:3, in whole device pixels.
  layout: function() {
    if (!this.canvas) return;
    // The room for the picture: all of the window, or with the touch
    // controls beside it (landscape) or below it (portrait), never over it.
    var roomWidth = window.innerWidth, roomHeight = window.innerHeight, left = 0, top = 0;
    var controls = document.getElementById('touch');
    if (controls) controls.className = '';
    if (this.touch.shown && controls) {
      if (roomWidth > roomHeight) {
        var side = Math.min(Math.max(roomWidth * 0.22, 150), 240);
        roomWidth -= 2 * side;
        left = side;
        controls.className = 'landscape';
        controls.style.setProperty('--side', side + 'px');
      } else {
        var below = Math.min(Math.max(roomHeight * 0.4, 170), 320);
        roomHeight -= below;
        controls.className = 'portrait';
        controls.style.setProperty('--below', below + 'px');
      }
    }
    // A replay's line, its button and its link take a strip above the
    // picture where the room leaves none above or beside it.
    var strip = this.replayStripHeight;
    if (this.replayShown() && (roomHeight - roomWidth * 3 / 4) / 2 < strip &&
        (roomWidth - roomHeight * 4 / 3) / 2 < this.replayBandWidth) {
      roomHeight -= strip;
      top += strip;
    }
    var ratio = window.devicePixelRatio || 1;
    var width = Math.floor(Math.min(roomWidth, roomHeight * 4 / 3) * ratio);
    var height = Math.floor(width * 3 / 4);
    width = Math.max(1, Math.round(height * 4 / 3));
    height = Math.max(1, height);
    this.canvas.width = width;
    this.canvas.height = height;
    this.canvas.style.width = width / ratio + 'px';
    this.canvas.style.height = height / ratio + 'px';
    this.canvas.style.left = left + (roomWidth - width / ratio) / 2 + 'px';
    this.canvas.style.top = top + (roomHeight - height / ratio) / 2 + 'px';
    this.placeFullscreenControl(left, top, roomWidth, roomHeight, width / ratio, height / ratio);
    this.placeReplay(left, top, roomWidth, roomHeight, width / ratio, height / ratio);
    this.render();
  },
  // Sharp at every size: a whole multiple by repeating pixels, anything in
  // between by scaling smoothly down from the next whole multiple above.
  // Only the rectangle x, y, w, h of the picture changed (all of it when
  // none is given): only what it covers on the canvas is drawn again.
  render: function(x, y, w, h) {
    if (!this.context || !this.imageData) return;
    if (x === undefined) {
      x = 0, y = 0, w = 640, h = 480;
    }
    var width = this.canvas.width, height = this.canvas.height;
    var multiple = Math.ceil(width / 640);
    var source = this.picture, scale = 1;
    if (width % 640 != 0 && multiple > 1) {
      if (this.enlarged.width != 640 * multiple) {
        this.enlarged.width = 640 * multiple;
        this.enlarged.height = 480 * multiple;
        this.enlargedContext = this.enlarged.getContext('2d', {alpha: false});
      }
      this.enlargedContext.imageSmoothingEnabled = false;
      this.enlargedContext.drawImage(this.picture, x, y, w, h, x * multiple, y * multiple, w * multiple,
                                     h * multiple);
      source = this.enlarged;
      scale = multiple;
    }
    var context = this.context, across = width / 640, down = height / 480;
    context.imageSmoothingEnabled = width % 640 != 0;
    context.imageSmoothingQuality = 'high';
    if (w == 640 && h == 480) {
      context.drawImage(source, 0, 0, width, height);
      return;
    }
    // A smooth scale blends each pixel with its neighbours: the source
    // reaches two pixels further, the drawing stays inside the changed
    // rectangle's own canvas pixels.
    var left = Math.max(0, x - 2), top = Math.max(0, y - 2);
    var right = Math.min(640, x + w + 2), bottom = Math.min(480, y + h + 2);
    context.save();
    context.beginPath();
    context.rect(Math.floor(x * across), Math.floor(y * down), Math.ceil((x + w) * across) - Math.floor(x * across),
                 Math.ceil((y + h) * down) - Math.floor(y * down));
    context.clip();
    context.drawImage(source, left * scale, top * scale, (right - left) * scale, (bottom - top) * scale,
                      left * across, top * down, (right - left) * across, (bottom - top) * down);
    context.restore();
  },
  present: function(rgba, x, y, width, height) {
    if (!this.imageData || this.imageData.data.buffer !== HEAPU8.buffer) {
      this.imageData = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, 640 * 480 * 4), 640, 480);
    }
    this.pictureContext.putImageData(this.imageData, 0, 0, x, y, width, height);
    this.render(x, y, width, height);
    if (this.probe) this.probe.picture();
  },
  toggleFullscreen: function() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function() {});
    } else {
      document.documentElement.requestFullscreen().catch(function() {});
    }
  },

  // The control goes in a corner of the room the picture leaves, below it
  // or beside it, or beside the touch controls. Where there is none it lies
  // over the picture's corner, shown only while the pointer moves and gone
  // two seconds after.
  placeFullscreenControl: function(left, top, roomWidth, roomHeight, shownWidth, shownHeight) {
    var button = document.getElementById('fullscreen');
    if (!button) return;
    var width = button.offsetWidth, height = button.offsetHeight, margin = 4;
    var pageWidth = window.innerWidth, pageHeight = window.innerHeight;
    var freeBelow = (roomHeight - shownHeight) / 2, freeBeside = (roomWidth - shownWidth) / 2;
    var right = null, bottom = null;
    if (freeBelow >= height + 2 * margin || freeBeside >= width + 2 * margin) {
      // The room's own corner, below or beside the picture.
      right = pageWidth - (left + roomWidth) + margin;
      bottom = pageHeight - (top + roomHeight) + margin;
    } else if (left > 0 && left >= width + 2 * margin && pageHeight / 2 + 70 + height + 2 * margin <= pageHeight) {
      // Beside the touch controls, under their buttons.
      right = margin;
      bottom = margin;
    }
    var over = right === null;
    if (over) {
      right = pageWidth - (left + roomWidth) + freeBeside + margin;
      bottom = pageHeight - (top + roomHeight) + freeBelow + margin;
    }
    button.style.right = right + 'px';
    button.style.bottom = bottom + 'px';
    this.control.over = over;
    button.classList.toggle('over', over);
  },
  // The replay's line, "Teilen" and the link to copy: in a row above the
  // picture (in the strip kept for them, or the room the picture leaves),
  // else one under the other in the room beside it.
  replayStripHeight: 32,
  replayBandWidth: 180,
  replayShown: function() {
    return ['replay-line', 'share', 'share-link'].some(function(id) {
      var element = document.getElementById(id);
      return element && !element.hidden;
    });
  },
  placeReplay: function(left, top, roomWidth, roomHeight, shownWidth, shownHeight) {
    var line = document.getElementById('replay-line'), button = document.getElementById('share');
    var field = document.getElementById('share-link');
    if (!line || !button || !field) return;
    var margin = 4, above = top + (roomHeight - shownHeight) / 2, beside = (roomWidth - shownWidth) / 2;
    var place = function(element, x, y, width) {
      element.style.left = x + 'px';
      element.style.top = y + 'px';
      element.style.right = 'auto';
      element.style.width = width === null ? '' : Math.max(0, width) + 'px';
    };
    var shown = function(element) { return !element.hidden; };
    if (above >= this.replayStripHeight || beside < this.replayBandWidth) {
      var y = above - this.replayStripHeight + margin, x = left + roomWidth - margin;
      line.style.whiteSpace = 'nowrap';
      line.style.overflow = 'hidden';
      line.style.textOverflow = 'ellipsis';
      if (shown(button)) {
        x -= button.offsetWidth;
        place(button, x, y, null);
        x -= margin;
      }
      if (shown(field)) {
        var fieldWidth = Math.min(roomWidth * 0.3, 360);
        x -= fieldWidth;
        place(field, x, y, fieldWidth - 2 * margin);
        x -= margin;
      }
      line.style.maxWidth = 'none';
      place(line, left + margin, y + 4, x - left - 2 * margin);
      return;
    }
    var bandWidth = beside - 2 * margin, next = top + margin;
    line.style.whiteSpace = 'normal';
    line.style.maxWidth = 'none';
    place(line, left + margin, next, bandWidth);
    next += (shown(line) ? line.offsetHeight : 0) + margin;
    place(button, left + margin, next, null);
    next += (shown(button) ? button.offsetHeight : 0) + margin;
    place(field, left + margin, next, bandWidth - 8);
  },

  // A pointer moving over the page shows a control that lies over the
  // picture, for two seconds after its last movement.
  wakeControl: function(event) {
    if (!this.control.over || event.pointerType == 'touch') return;
    var button = document.getElementById('fullscreen'), control = this.control;
    button.classList.add('awake');
    clearTimeout(control.timer);
    control.timer = setTimeout(function() {
      control.timer = 0;
      button.classList.remove('awake');
    }, 2000);
  },
  startLayout: function() {
    var page = this;
    window.addEventListener('resize', this.layout.bind(this));
    window.addEventListener('pointermove', this.wakeControl.bind(this), {passive: true});
    var button = document.getElementById('fullscreen');
    if (button) button.addEventListener('click', function() { page.toggleFullscreen(); button.blur(); });
    var screen = document.getElementById('screen');
    if (screen) screen.addEventListener('dblclick', function() { page.toggleFullscreen(); });
  },
};
