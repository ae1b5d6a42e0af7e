// Bytes between script values and native buffers, in a script context of their own.
#include "shell/dropped_files.h"
#include "shell/js_bytes.h"

#include "fixtures/sshd_server.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace termwick {
namespace {

using JsValue = std::unique_ptr<JSCValue, decltype(&g_object_unref)>;

std::vector<uint8_t> every_byte_value() {
    std::vector<uint8_t> bytes(256);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i);
    }
    return bytes;
}

class ScriptBytes : public ::testing::Test {
protected:
    ~ScriptBytes() override { g_object_unref(context_); }

    JsValue run(const std::string& script) {
        return JsValue(jsc_context_evaluate(context_, script.c_str(), -1), g_object_unref);
    }
    // The script's value as a native number or text, for checks done inside the script.
    std::string text_of(const std::string& script) {
        gchar* text = jsc_value_to_string(run(script).get());
        std::string result = text;
        g_free(text);
        return result;
    }
    std::optional<std::vector<uint8_t>> bytes_of(const std::string& script) {
        auto value = run(script);
        const auto bytes = js_bytes(value.get());
        if (!bytes) {
            return std::nullopt;
        }
        return std::vector<uint8_t>(bytes->begin(), bytes->end());
    }

    JSCContext* context_ = jsc_context_new();
};

TEST_F(ScriptBytes, UintEightArraysAndArrayBuffersAreReadInPlace) {
    const std::string all = "Uint8Array.from({length: 256}, (_, i) => i)";
    struct Case {
        std::string script;
        std::vector<uint8_t> expected;
    };
    const std::vector<uint8_t> every = every_byte_value();
    const std::vector<Case> cases = {
        {all, every},
        {all + ".buffer", every},
        {all + ".subarray(250, 253)", {250, 251, 252}},
        {"new Uint8ClampedArray([0, 300, 255])", {0, 255, 255}},
        {"new Uint8Array(0)", {}},
        {"new ArrayBuffer(0)", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bytes_of(c.script), c.expected) << c.script;
    }
    for (const char* other : {"new Int16Array([1, 2])", "[1, 2]", "'\\x01\\x02'", "null", "({length: 1, 0: 1})"}) {
        EXPECT_EQ(bytes_of(other), std::nullopt) << other;
    }
}

TEST_F(ScriptBytes, NativeBytesBecomeAnArrayBufferWithoutLoss) {
    for (const std::vector<uint8_t>& bytes : {every_byte_value(), std::vector<uint8_t>{}}) {
        JSCValue* buffer = new_js_array_buffer(context_, bytes);
        jsc_context_set_value(context_, "answer", buffer);
        g_object_unref(buffer);
        EXPECT_EQ(text_of("answer instanceof ArrayBuffer"), "true");
        EXPECT_EQ(text_of("Array.from(new Uint8Array(answer)).every((v, i) => v === i)"), "true");
        EXPECT_EQ(text_of("answer.byteLength"), std::to_string(bytes.size()));
    }
}

TEST_F(ScriptBytes, DroppedFilesArriveWithTheirNamesAndEveryByte) {
    const std::string folder = testing::make_temp_folder("dropped");
    const std::vector<uint8_t> every = every_byte_value();
    std::ofstream(folder + "/all.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(every.data()), static_cast<std::streamsize>(every.size()));
    std::ofstream(folder + "/empty");
    std::ofstream(folder + "/caf\xc3\xa9 \xff.txt") << "x";

    JSCValue* files = read_dropped_files(context_, {folder + "/all.bin", folder + "/empty", folder + "/caf\xc3\xa9 \xff.txt"});
    jsc_context_set_value(context_, "files", files);
    g_object_unref(files);
    EXPECT_EQ(text_of("JSON.stringify(files.map((f) => [f.name, f.data.byteLength]))"),
              "[[\"all.bin\",256],[\"empty\",0],[\"caf\xc3\xa9 \xef\xbf\xbd.txt\",1]]");
    EXPECT_EQ(text_of("Array.from(new Uint8Array(files[0].data)).every((v, i) => v === i)"), "true");
}

TEST_F(ScriptBytes, ADroppedFolderOrUnreadableFileIsNamedAndTheOtherFilesStillArrive) {
    const std::string folder = testing::make_temp_folder("dropped");
    std::ofstream(folder + "/first.txt") << "1";
    std::ofstream(folder + "/last.txt") << "22";
    JSCValue* files = read_dropped_files(context_, {folder + "/first.txt", folder + "/gone", folder, folder + "/last.txt"});
    jsc_context_set_value(context_, "files", files);
    g_object_unref(files);
    EXPECT_EQ(text_of("JSON.stringify(files.map((f) => [f.name, f.data?.byteLength ?? null, f.folder ?? false]))"),
              "[[\"first.txt\",1,false],[\"gone\",null,false],[\"" + folder.substr(folder.rfind('/') + 1) +
                  "\",null,true],[\"last.txt\",2,false]]");
    EXPECT_EQ(text_of("files[1].error"), "Failed to open file \u201c" + folder + "/gone\u201d: No such file or directory");
}

}  // namespace
}  // namespace termwick
