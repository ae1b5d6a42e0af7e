import { afterEach, describe, expect, it, vi } from "vitest";
import { listen } from ".";
import { emitShellBytes, emitShellEvent, installFakeShell } from "../test/fakeShell";

const allByteValues = Uint8Array.from({ length: 256 }, (_, i) => i);
const settled = async (promise: Promise<void> | undefined) => {
  let done = false;
  void promise?.then(() => (done = true));
  await new Promise((resolve) => setTimeout(resolve, 0));
  return done;
};

describe("bytes events", () => {
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    ["the web view's own decoder", true],
    ["the fallback where there is none", false],
  ])("hand the listeners the same bytes, decoded by %s", async (_case, native) => {
    const decoder = vi.fn((text: string) => Uint8Array.from(Buffer.from(text, "base64")));
    const fromBase64 = native ? decoder : undefined;
    vi.stubGlobal("Uint8Array", Object.assign(class extends Uint8Array {}, { fromBase64 }));
    const received: Uint8Array[] = [];
    const stop = await listen<Uint8Array>("bytes-1", (bytes) => void received.push(bytes));
    for (const bytes of [allByteValues, Uint8Array.of(0xe2, 0x82), Uint8Array.of(0xac, 10, 13, 27)]) {
      emitShellBytes("bytes-1", bytes);
    }
    vi.unstubAllGlobals();
    expect(received.map((bytes) => Array.from(bytes))).toEqual([
      Array.from(allByteValues),
      [0xe2, 0x82],
      [0xac, 10, 13, 27],
    ]);
    expect(received.every((bytes) => bytes instanceof Uint8Array)).toBe(true);
    expect(decoder).toHaveBeenCalledTimes(native ? 3 : 0);
    stop();
  });

  it("are written, for the shell, once every listener's promise has settled, a failed one too", async () => {
    const finish: Array<(failed: boolean) => void> = [];
    const later = () => new Promise<void>((resolve, reject) => finish.push((failed) => (failed ? reject() : resolve())));
    const stops = [await listen("bytes-2", later), await listen("bytes-2", () => {}), await listen("bytes-2", later)];
    const detail = emitShellBytes("bytes-2", Uint8Array.of(1));
    expect(detail.written).toBeInstanceOf(Promise);
    finish[0](true);
    expect(await settled(detail.written)).toBe(false);
    finish[1](false);
    expect(await settled(detail.written)).toBe(true);
    stops.forEach((stop) => stop());
  });

  it("are written at once when no listener answers a promise", async () => {
    const stop = await listen("bytes-3", () => {});
    expect(emitShellBytes("bytes-3", Uint8Array.of(1)).written).toBeUndefined();
    stop();
  });

  it("that nobody listens to yet are written at once, kept, and handed over as bytes", async () => {
    const early = emitShellBytes("bytes-4", Uint8Array.of(104, 105));
    expect(early.written).toBeUndefined();
    const received: number[][] = [];
    const stop = await listen<Uint8Array>("bytes-4", (bytes) => void received.push(Array.from(bytes)));
    await new Promise((resolve) => setTimeout(resolve, 0));
    emitShellBytes("bytes-4", Uint8Array.of(33));
    expect(received).toEqual([[104, 105], [33]]);
    stop();
  });

  it("that are not base64 are logged, reach no listener and hold nothing", async () => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    const handler = vi.fn(() => new Promise<void>(() => {}));
    const stop = await listen("bytes-5", handler);
    const detail = { name: "bytes-5", bytes: "not base64!" };
    window.dispatchEvent(new CustomEvent("termwick-shell-event", { detail }));
    expect(consoleError).toHaveBeenCalledWith("Invalid shell event payload:", "bytes-5");
    expect(handler).not.toHaveBeenCalled();
    expect((detail as { written?: unknown }).written).toBeUndefined();
    emitShellEvent("bytes-5", "[7]");
    expect(handler).toHaveBeenCalledExactlyOnceWith([7]);
    stop();
  });

  describe("decoded in place", () => {
    // The web view's decoder into an existing array, where the test's runtime has none: it
    // stops at the last whole group of bytes that fits.
    const setFromBase64 = function (this: Uint8Array, text: string) {
      const bytes = Buffer.from(text, "base64");
      if (bytes.length <= this.length) {
        this.set(bytes);
        return { read: text.length, written: bytes.length };
      }
      const written = Math.floor(this.length / 3) * 3;
      this.set(bytes.subarray(0, written));
      return { read: (written / 3) * 4, written };
    };
    afterEach(() => {
      delete (Uint8Array.prototype as { setFromBase64?: unknown }).setFromBase64;
    });

    it("lend each listener a buffer that no later event touches until its answer settles, then reuse it", async () => {
      Object.assign(Uint8Array.prototype, { setFromBase64 });
      const received: Uint8Array[] = [];
      const finish: Array<() => void> = [];
      const stop = await listen<Uint8Array>("bytes-6", (bytes) => {
        received.push(bytes);
        return new Promise<void>((resolve) => finish.push(resolve));
      });
      const first = emitShellBytes("bytes-6", allByteValues);
      emitShellBytes("bytes-6", Uint8Array.of(9, 9, 9));
      expect(Array.from(received[0])).toEqual(Array.from(allByteValues));
      expect(received[1].buffer).not.toBe(received[0].buffer);
      finish[0]();
      await first.written;
      emitShellBytes("bytes-6", Uint8Array.of(7));
      expect(received[2].buffer).toBe(received[0].buffer);
      expect(Array.from(received[2])).toEqual([7]);
      expect(Array.from(received[1])).toEqual([9, 9, 9]);
      finish.forEach((resolve) => resolve());
      stop();
    });

    it.each([65535, 65536, 65537, 65539])("of %i bytes, about what a buffer holds, reach the listener whole", async (length) => {
      Object.assign(Uint8Array.prototype, { setFromBase64 });
      const large = Uint8Array.from({ length }, (_, i) => (i * 7) % 256);
      let got: number[] = [];
      const stop = await listen<Uint8Array>("bytes-7", (bytes) => void (got = Array.from(bytes)));
      emitShellBytes("bytes-7", large);
      expect(got).toEqual(Array.from(large));
      stop();
    });
  });
});

describe("asking the shell for bytes events", () => {
  it("asks once per name, when its first handler registers", async () => {
    const postMessage = installFakeShell(async () => null);
    const stops = [await listen("asked-1", () => {}), await listen("asked-1", () => {}), await listen("asked-2", () => {})];
    const asked = postMessage.mock.calls
      .map(([message]) => message)
      .filter((message) => typeof message === "object" && "listen" in message);
    expect(asked).toEqual([{ listen: "asked-1" }, { listen: "asked-2" }]);
    stops.forEach((stop) => stop());
  });
});
