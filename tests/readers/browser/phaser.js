// Phaser: the data file through the loader's JSON file, the image its
// meta.image names (relative to the data file, as the game's author would
// pass it), both to this.load.atlas, which parses the JSON hash or array
// layout; meta.frameTags made into animations by addFrameTags, the few
// lines palcut's README gives a Phaser game (anims.createFromAseprite finds a
// tag's frames only under the names "0", "1", ..., which the pixel editor
// gives them and palcut does not). Each frame's pixels are cut by Phaser
// (CanvasTexture.drawFrame) and read from that 2D canvas.

// The pixel editor's tags of a data file as Phaser animations of the atlas
// `key`: a tag's frames are those from its "from" to its "to", by their
// place in the file, each shown for its "duration"; "reverse" plays them
// backwards, "pingpong" there and back. As the README gives it.
function addFrameTags(scene, key, data) {
  const entries = Array.isArray(data.frames) ? data.frames.map((f) => [f.filename, f]) : Object.entries(data.frames);
  return (data.meta.frameTags ?? []).map((tag) => {
    const frames = entries.slice(tag.from, tag.to + 1).map(([frame, f]) => ({ key, frame, duration: f.duration }));
    if (tag.direction === 'reverse') frames.reverse();
    return scene.anims.create({ key: tag.name, frames, yoyo: tag.direction === 'pingpong', repeat: -1 });
  }).filter((anim) => anim);
}
window.readSheet = function (url) {
  return new Promise((resolve) => {
    let done = false;
    const finish = (report) => {
      if (done) return;
      done = true;
      game.destroy(true);
      resolve(report);
    };
    const fail = (error) => finish({ ok: false, error });

    class Reader extends Phaser.Scene {
      preload() {
        this.load.on('loaderror', (file) => fail(`Phaser could not load ${file.src} (${file.type})`));
        this.load.json('data', url);
      }

      create() {
        if (done) return;
        const data = this.cache.json.get('data');
        const image = data?.meta?.image;
        if (typeof image !== 'string') return fail('the data file has no meta.image');
        const imageUrl = new URL(image, url).href;
        this.load.atlas('sheet', imageUrl, url);
        this.load.once('complete', () => {
          if (!this.textures.exists('sheet')) return fail(`Phaser made no texture of ${imageUrl}`);
          finish(this.report(imageUrl));
        });
        this.load.start();
      }

      report(imageUrl) {
        const texture = this.textures.get('sheet');
        const source = texture.source[0];
        const frames = texture.getFrameNames().map((name) => this.frame(texture.get(name), name));
        const animations = {};
        for (const anim of addFrameTags(this, 'sheet', this.cache.json.get('data'))) {
          animations[anim.key] = {
            frames: anim.frames.map((f) => f.textureFrame),
            durations: anim.frames.map((f) => f.duration || anim.msPerFrame),
            pingpong: !!anim.yoyo,
          };
        }
        return { ok: true, error: null, renderer: 'canvas', image: { url: imageUrl, w: source.width, h: source.height },
          frames, animations };
      }

      frame(f, name) {
        const d = f.data;
        const probe = this.textures.createCanvas(`probe:${name}`, f.cutWidth, f.cutHeight);
        probe.drawFrame('sheet', name, 0, 0);
        const pixels = probe.context.getImageData(0, 0, f.cutWidth, f.cutHeight).data;
        this.textures.remove(probe);
        return {
          name,
          frame: rect(f.cutX, f.cutY, f.cutWidth, f.cutHeight),
          rotated: !!f.rotated,
          trimmed: !!d.trim,
          spriteSourceSize: d.trim ? rect(d.spriteSourceSize.x, d.spriteSourceSize.y, d.spriteSourceSize.w,
            d.spriteSourceSize.h) : null,
          sourceSize: { w: d.sourceSize.w, h: d.sourceSize.h },
          anchor: f.customPivot ? { x: f.pivotX, y: f.pivotY } : null,
          duration: null,
          rgba: toHex(pixels),
        };
      }
    }

    const game = new Phaser.Game({ type: Phaser.CANVAS, width: 1, height: 1, banner: false, audio: { noAudio: true },
      scene: Reader });
  });
};
