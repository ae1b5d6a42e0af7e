import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ChangeEvent } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, sentCommands } from "../test/fakeShell";
import { readFileSync } from "node:fs";
import { EDITOR_MAX_FILE_BYTES, MONACO_HEAP_OPERATION_CHARACTERS } from "./editorFileCheck";
import type { FileEntry } from "./fileCommands";
import { FileEditor, REPLACED_BYTES_QUESTION, UNSAVED_CHANGES_QUESTION } from "./FileEditor";

// The code editor does not run without a browser engine: a text area stands in for it.
vi.mock("@monaco-editor/react", () => ({
  default: (props: { value: string; language: string; theme: string; onChange: (value: string | undefined) => void }) => (
    <textarea
      aria-label="code editor"
      data-language={props.language}
      data-theme={props.theme}
      value={props.value}
      onChange={(event: ChangeEvent<HTMLTextAreaElement>) => props.onChange(event.target.value)}
    />
  ),
  loader: { config: () => undefined },
}));

type Answer = () => Promise<unknown>;

/** Answers each command with the next answer queued for it. */
function fakeBackEnd(answers: Record<string, Answer[]>) {
  const postMessage = installFakeShell(async ({ cmd }) => {
    const next = answers[cmd]?.shift();
    if (!next) {
      throw new Error(`unexpected command ${cmd}`);
    }
    return JSON.stringify(await next());
  });
  const sent = (cmd: string) => sentCommands(postMessage).filter((c) => c.cmd === cmd);
  return { sent, postMessage };
}

const file = (content: string, is_binary = false): Answer => async () => ({ path: "/p", content, is_binary });
const ok: Answer = async () => null;
const fails = (text: string): Answer => async () => {
  throw new Error(text);
};
const answer = (value: boolean): Answer => async () => value;

function pending() {
  let settle!: (answer: Answer) => void;
  const promise = new Promise<Answer>((resolve) => (settle = resolve));
  return { answer: (() => promise.then((a) => a())) as Answer, settle };
}

const codeEditor = () => screen.getByRole("textbox", { name: "code editor" });
const saveButton = () => screen.getByRole("button", { name: "Save (Ctrl+S)" });
const modifiedMark = () => screen.queryByText("●");

async function openEditor(props: Partial<Parameters<typeof FileEditor>[0]> = {}) {
  const onClose = vi.fn();
  const view = render(<FileEditor connectionId="c1" filePath="/srv/app/main.py" onClose={onClose} {...props} />);
  await screen.findByRole("textbox", { name: "code editor" });
  return { onClose, ...view };
}

function typeInto(text: string) {
  fireEvent.change(codeEditor(), { target: { value: text } });
}

afterEach(() => {
  delete window.webkit;
});

describe("FileEditor", () => {
  it("shows the file's name, path, language and text, in the chosen theme", async () => {
    const backEnd = fakeBackEnd({ sftp_read_file: [file("print(1)\n"), file("print(1)\n")] });
    const { rerender } = await openEditor({ isDarkTheme: false });

    expect(screen.getByText("main.py")).toBeInTheDocument();
    expect(screen.getByText("/srv/app/main.py")).toBeInTheDocument();
    expect(screen.getByText("python")).toBeInTheDocument();
    expect(codeEditor()).toHaveValue("print(1)\n");
    expect(codeEditor()).toHaveAttribute("data-theme", "light");
    expect(modifiedMark()).toBeNull();
    expect(saveButton()).toBeDisabled();
    expect(backEnd.sent("sftp_read_file")).toEqual([
      { cmd: "sftp_read_file", args: { connectionId: "c1", path: "/srv/app/main.py", maxBytes: EDITOR_MAX_FILE_BYTES } },
    ]);

    rerender(<FileEditor connectionId="c1" filePath="/srv/app/main.py" onClose={() => undefined} />);
    expect(codeEditor()).toHaveAttribute("data-theme", "vs-dark");
  });

  it("marks changes until the saved text is typed back", async () => {
    fakeBackEnd({ sftp_read_file: [file("abc")] });
    await openEditor();
    const user = userEvent.setup();

    await user.type(codeEditor(), "d");
    expect(modifiedMark()).toBeInTheDocument();
    expect(saveButton()).toBeEnabled();

    await user.type(codeEditor(), "{Backspace}");
    expect(codeEditor()).toHaveValue("abc");
    expect(modifiedMark()).toBeNull();
    expect(saveButton()).toBeDisabled();
  });

  it("shows nothing and loads nothing without a path", () => {
    const backEnd = fakeBackEnd({});
    const { container } = render(<FileEditor connectionId="c1" filePath="" onClose={() => undefined} />);
    expect(container).toBeEmptyDOMElement();
    expect(backEnd.sent("sftp_read_file")).toEqual([]);
  });

  describe("loading", () => {
    it("shows the loading view while the file is read", async () => {
      const read = pending();
      fakeBackEnd({ sftp_read_file: [read.answer] });
      render(<FileEditor connectionId="c1" filePath="/a.txt" onClose={() => undefined} />);
      expect(await screen.findByText("Loading file...")).toBeInTheDocument();
      expect(screen.getByRole("button", { name: "Reload" })).toBeDisabled();
      await act(async () => read.settle(file("")));
      expect(codeEditor()).toHaveValue("");
      expect(screen.queryByText("Failed to load file")).toBeNull();
    });

    it("shows a first load's failure in full and loads again on Try Again", async () => {
      fakeBackEnd({
        sftp_read_file: [fails("Failed to open file: [SFTP (2)] no such file"), file("again")],
      });
      render(<FileEditor connectionId="c1" filePath="/gone.txt" onClose={() => undefined} />);
      expect(await screen.findByText("Failed to load file")).toBeInTheDocument();
      expect(screen.getByText("Failed to open file: [SFTP (2)] no such file")).toBeInTheDocument();

      await userEvent.click(screen.getByRole("button", { name: "Try Again" }));
      expect(await screen.findByRole("textbox", { name: "code editor" })).toHaveValue("again");
      expect(screen.queryByText("⚠ Error")).toBeNull();
    });

    it("keeps the text editable when a reload fails, with the failure in the header", async () => {
      fakeBackEnd({ sftp_read_file: [file("kept"), fails("Connection not found")] });
      await openEditor();
      typeInto("kept, edited");

      await userEvent.click(screen.getByRole("button", { name: "Reload" }));
      expect(await screen.findByText("⚠ Error")).toHaveAttribute("title", "Connection not found");
      expect(codeEditor()).toHaveValue("kept, edited");
      expect(screen.queryByText("Failed to load file")).toBeNull();
    });

    it("loads afresh for a new path and drops the answer for the old one", async () => {
      const oldRead = pending();
      fakeBackEnd({ sftp_read_file: [oldRead.answer, file("new file")] });
      const { rerender } = render(<FileEditor connectionId="c1" filePath="/old.txt" onClose={() => undefined} />);
      rerender(<FileEditor connectionId="c2" filePath="/new.txt" onClose={() => undefined} />);
      expect(await screen.findByRole("textbox", { name: "code editor" })).toHaveValue("new file");

      await act(async () => oldRead.settle(file("old file")));
      expect(codeEditor()).toHaveValue("new file");
      expect(modifiedMark()).toBeNull();
    });
  });

  describe("saving", () => {
    it("writes the text and clears the mark", async () => {
      const backEnd = fakeBackEnd({ sftp_read_file: [file("a")], sftp_write_file: [ok] });
      await openEditor();
      typeInto("a\nb");
      await userEvent.click(saveButton());
      await waitFor(() => expect(modifiedMark()).toBeNull());
      expect(backEnd.sent("sftp_write_file")).toEqual([
        { cmd: "sftp_write_file", args: { connectionId: "c1", path: "/srv/app/main.py", content: "a\nb", isBinary: false } },
      ]);
    });

    it("keeps text and mark after a failed save, and a second save succeeds", async () => {
      const backEnd = fakeBackEnd({
        sftp_read_file: [file("a")],
        sftp_write_file: [fails("Failed to create file: [SFTP (3)] permission denied"), ok],
      });
      await openEditor();
      typeInto("changed");

      await userEvent.click(saveButton());
      expect(await screen.findByText("⚠ Error")).toHaveAttribute(
        "title",
        "Failed to create file: [SFTP (3)] permission denied",
      );
      expect(codeEditor()).toHaveValue("changed");
      expect(modifiedMark()).toBeInTheDocument();

      await userEvent.click(saveButton());
      await waitFor(() => expect(modifiedMark()).toBeNull());
      expect(screen.queryByText("⚠ Error")).toBeNull();
      expect(backEnd.sent("sftp_write_file")).toHaveLength(2);
    });

    it("stays modified when text is typed while the save is under way", async () => {
      const write = pending();
      fakeBackEnd({ sftp_read_file: [file("a")], sftp_write_file: [write.answer] });
      await openEditor();
      typeInto("ab");
      await userEvent.click(saveButton());
      expect(saveButton()).toBeDisabled();
      typeInto("abc");
      await act(async () => write.settle(ok));
      expect(modifiedMark()).toBeInTheDocument();
      expect(saveButton()).toBeEnabled();
    });

    it("sends a binary file's base64 text back as binary", async () => {
      const backEnd = fakeBackEnd({ sftp_read_file: [file("AAEC", true)], sftp_write_file: [ok] });
      await openEditor({ filePath: "/bin/blob" });
      typeInto("AAED");
      await userEvent.click(saveButton());
      await waitFor(() => expect(backEnd.sent("sftp_write_file")).toHaveLength(1));
      expect(backEnd.sent("sftp_write_file")[0].args).toMatchObject({ content: "AAED", isBinary: true });
    });
  });

  describe("Ctrl+S", () => {
    it.each([
      ["Ctrl+S saves", { ctrlKey: true, key: "s" }, 1],
      ["Cmd+S saves", { metaKey: true, key: "s" }, 1],
      ["Ctrl+Shift+S does not save", { ctrlKey: true, shiftKey: true, key: "S" }, 0],
      ["S alone does not save", { key: "s" }, 0],
    ])("%s", async (_name, keys, saves) => {
      const backEnd = fakeBackEnd({ sftp_read_file: [file("a")], sftp_write_file: [ok] });
      await openEditor();
      typeInto("b");
      fireEvent.keyDown(codeEditor(), keys);
      await waitFor(() => expect(backEnd.sent("sftp_write_file")).toHaveLength(saves));
    });

    it("is consumed but does nothing without changes, before the load or during a save", async () => {
      const read = pending();
      const write = pending();
      const backEnd = fakeBackEnd({ sftp_read_file: [read.answer], sftp_write_file: [write.answer] });
      render(<FileEditor connectionId="c1" filePath="/a.txt" onClose={() => undefined} />);
      const root = () => screen.getByText("a.txt");
      expect(fireEvent.keyDown(root(), { ctrlKey: true, key: "s" })).toBe(false);

      await act(async () => read.settle(file("a")));
      expect(fireEvent.keyDown(codeEditor(), { ctrlKey: true, key: "s" })).toBe(false);

      typeInto("b");
      fireEvent.keyDown(codeEditor(), { ctrlKey: true, key: "s" });
      fireEvent.keyDown(codeEditor(), { ctrlKey: true, key: "s" });
      await act(async () => write.settle(ok));
      expect(backEnd.sent("sftp_write_file")).toHaveLength(1);
    });
  });

  describe("closing", () => {
    it("closes at once without changes", async () => {
      const backEnd = fakeBackEnd({ sftp_read_file: [file("a")] });
      const { onClose } = await openEditor();
      await userEvent.click(screen.getByRole("button", { name: "Close" }));
      expect(onClose).toHaveBeenCalledOnce();
      expect(backEnd.sent("shell:dialog.confirm")).toEqual([]);
    });

    it.each([
      ["declined keeps the editor and its changes", false, 0],
      ["confirmed closes without saving", true, 1],
    ])("with changes, the question %s", async (_name, confirmed, closes) => {
      const backEnd = fakeBackEnd({ sftp_read_file: [file("a")], "shell:dialog.confirm": [answer(confirmed)] });
      const { onClose } = await openEditor();
      typeInto("unsaved");
      await userEvent.click(screen.getByRole("button", { name: "Close" }));

      await waitFor(() => expect(backEnd.sent("shell:dialog.confirm")).toHaveLength(1));
      expect(backEnd.sent("shell:dialog.confirm")[0].args).toEqual({ message: UNSAVED_CHANGES_QUESTION, title: "Termwick" });
      await waitFor(() => expect(onClose).toHaveBeenCalledTimes(closes));
      expect(codeEditor()).toHaveValue("unsaved");
      expect(modifiedMark()).toBeInTheDocument();
      expect(backEnd.sent("sftp_write_file")).toEqual([]);
    });
  });

  describe("a file that is not valid UTF-8", () => {
    it.each([
      ["declined writes nothing and keeps the changes", false, 0],
      ["confirmed saves", true, 1],
    ])("asks before saving; the question %s", async (_name, confirmed, writes) => {
      const backEnd = fakeBackEnd({
        sftp_read_file: [file("caf\uFFFD au lait")],
        sftp_write_file: [ok],
        "shell:dialog.confirm": [answer(confirmed)],
      });
      await openEditor({ filePath: "/latin1.txt" });
      typeInto("caf\uFFFD noir");
      fireEvent.keyDown(codeEditor(), { ctrlKey: true, key: "s" });

      await waitFor(() => expect(backEnd.sent("shell:dialog.confirm")).toHaveLength(1));
      expect(backEnd.sent("shell:dialog.confirm")[0].args).toMatchObject({ message: REPLACED_BYTES_QUESTION });
      await waitFor(() => expect(modifiedMark() === null).toBe(confirmed));
      expect(backEnd.sent("sftp_write_file")).toHaveLength(writes);
      expect(codeEditor()).toHaveValue("caf\uFFFD noir");
    });

    it("asks only until the file has been saved once", async () => {
      const backEnd = fakeBackEnd({
        sftp_read_file: [file("\uFFFD")],
        sftp_write_file: [ok, ok],
        "shell:dialog.confirm": [answer(true)],
      });
      await openEditor();
      typeInto("\uFFFD1");
      await userEvent.click(saveButton());
      await waitFor(() => expect(modifiedMark()).toBeNull());
      typeInto("\uFFFD2");
      await userEvent.click(saveButton());
      await waitFor(() => expect(backEnd.sent("sftp_write_file")).toHaveLength(2));
      expect(backEnd.sent("shell:dialog.confirm")).toHaveLength(1);
    });

    it("does not ask for a file that was valid UTF-8", async () => {
      const backEnd = fakeBackEnd({ sftp_read_file: [file("café")], sftp_write_file: [ok] });
      await openEditor();
      typeInto("café noir");
      await userEvent.click(saveButton());
      await waitFor(() => expect(modifiedMark()).toBeNull());
      expect(backEnd.sent("shell:dialog.confirm")).toEqual([]);
    });
  });

  describe("a file as its folder listed it", () => {
    const entry = (permissions: number | null, size: number): FileEntry => ({
      name: "main.py",
      path: "/srv/app/main.py",
      is_dir: false,
      size,
      modified: null,
      permissions,
    });

    it("is refused unread when it is a device, a named pipe or too large, again on Try Again", async () => {
      for (const [permissions, size, text] of [
        [0o20666, 0, "Failed to read file: main.py is not a regular file"],
        [0o60660, 0, "Failed to read file: main.py is not a regular file"],
        [0o10644, 0, "Failed to read file: main.py is not a regular file"],
        [0o100644, EDITOR_MAX_FILE_BYTES + 1, "Failed to read file: main.py is too large for the editor (201,326,593 bytes; it opens files of up to 201,326,592 bytes)"],
        [0o100644, EDITOR_MAX_FILE_BYTES + 60_000, "Failed to read file: main.py is too large for the editor (192.1 MB; it opens files of up to 192 MB)"],
        [null, 2 ** 40, "Failed to read file: main.py is too large for the editor (1 TB; it opens files of up to 192 MB)"],
      ] as const) {
        const backEnd = fakeBackEnd({});
        const view = render(
          <FileEditor connectionId="c1" filePath="/srv/app/main.py" fileEntry={entry(permissions, size)} onClose={vi.fn()} />,
        );
        expect(await screen.findByText("Failed to load file")).toBeInTheDocument();
        expect(screen.getByText(text)).toBeInTheDocument();
        await userEvent.click(screen.getByRole("button", { name: "Try Again" }));
        expect(await screen.findByText(text)).toBeInTheDocument();
        expect(sentCommands(backEnd.postMessage)).toEqual([]);
        view.unmount();
      }
    });

    it("is read, and nothing else is asked, when it is a regular file or a link within the bound", async () => {
      for (const [permissions, size] of [
        [0o100644, EDITOR_MAX_FILE_BYTES],
        [0o120777, "/dev/zero".length],
        [null, 0],
      ] as const) {
        const backEnd = fakeBackEnd({ sftp_read_file: [file("print(1)\n")] });
        const { unmount } = await openEditor({ fileEntry: entry(permissions, size) });
        expect(codeEditor()).toHaveValue("print(1)\n");
        expect(sentCommands(backEnd.postMessage).map((c) => c.cmd)).toEqual(["sftp_read_file"]);
        unmount();
      }
    });

    it("is read no further than the editor takes, whatever its entry listed", async () => {
      const stopped = `Failed to read file: the file is larger than ${String(EDITOR_MAX_FILE_BYTES)} bytes`;
      const tooLarge = "Failed to read file: main.py is too large for the editor (more than 192 MB; it opens files of up to 192 MB)";
      for (const [listed, refusal, text] of [
        // A link listed at its own size, a file that grew since it was listed, no entry at all.
        [entry(0o120777, "/var/log/huge.log".length), stopped, tooLarge],
        [entry(0o100644, 10), stopped, tooLarge],
        [undefined, stopped, tooLarge],
        // The program's own bound and other failures show as they are.
        [entry(0o100644, 10), "Failed to read file: the file is larger than 1000 bytes", "Failed to read file: the file is larger than 1000 bytes"],
        [entry(0o100644, 10), "Failed to read file: the file's text would be larger than 1000 bytes", "Failed to read file: the file's text would be larger than 1000 bytes"],
      ] as const) {
        const backEnd = fakeBackEnd({ sftp_read_file: [fails(refusal)] });
        const view = render(<FileEditor connectionId="c1" filePath="/srv/app/main.py" fileEntry={listed} onClose={vi.fn()} />);
        expect(await screen.findByText(text)).toBeInTheDocument();
        expect(backEnd.sent("sftp_read_file").map((c) => c.args)).toEqual([
          { connectionId: "c1", path: "/srv/app/main.py", maxBytes: EDITOR_MAX_FILE_BYTES },
        ]);
        view.unmount();
      }
    });

    it("is read without a check of its own when the editor is given no entry", async () => {
      const backEnd = fakeBackEnd({ sftp_read_file: [file("print(1)\n")] });
      await openEditor();
      expect(sentCommands(backEnd.postMessage).map((c) => c.cmd)).toEqual(["sftp_read_file"]);
    });

    it("is checked afresh when the editor is handed another entry", async () => {
      const backEnd = fakeBackEnd({ sftp_read_file: [file("print(1)\n")] });
      const view = render(
        <FileEditor connectionId="c1" filePath="/srv/app/main.py" fileEntry={entry(0o10644, 0)} onClose={vi.fn()} />,
      );
      expect(await screen.findByText("Failed to read file: main.py is not a regular file")).toBeInTheDocument();
      view.rerender(
        <FileEditor connectionId="c1" filePath="/srv/app/main.py" fileEntry={entry(0o100644, 9)} onClose={vi.fn()} />,
      );
      expect(await screen.findByRole("textbox", { name: "code editor" })).toHaveValue("print(1)\n");
      expect(backEnd.sent("sftp_read_file")).toHaveLength(1);
    });

    it("takes its bound from the Monaco that the pages ship", () => {
      const model = readFileSync("node_modules/monaco-editor/esm/vs/editor/common/model/textModel.js", "utf8");
      const threshold = /LARGE_FILE_HEAP_OPERATION_THRESHOLD = ([\d\s*]+);/.exec(model)?.[1];
      expect(threshold && threshold.split("*").reduce((product, factor) => product * Number(factor), 1)).toBe(
        MONACO_HEAP_OPERATION_CHARACTERS,
      );
      expect(Math.ceil(EDITOR_MAX_FILE_BYTES / 3) * 4).toBeLessThanOrEqual(MONACO_HEAP_OPERATION_CHARACTERS);
    });
  });
});
