// Events from other threads through the real emitter, the main loop and web views on the shell's
// test page: what the pages get, and when each event is acknowledged.
#include "config/build_application_context.h"
#include "shell/shell_state.h"
#include "shell/shell_window.h"
#include "shell/web_context.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace termwick {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kWait = std::chrono::seconds(30);
constexpr guint kTickMs = 10;
constexpr auto kPagePollInterval = std::chrono::milliseconds(50);

// Iterates the main loop until done() holds or the time is up; whether it holds.
bool run_loop_until(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + kWait;
    // Wakes the loop now and then, so the deadline is seen while nothing else happens.
    const guint tick = g_timeout_add(kTickMs, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    bool held = done();
    while (!held && Clock::now() < deadline) {
        g_main_context_iteration(nullptr, TRUE);
        held = done();
    }
    g_source_remove(tick);
    return held;
}

// Runs everything the loop has ready now, such as a second acknowledgement of an event.
void drain_loop() {
    run_loop_until([] { return g_main_context_pending(nullptr) == FALSE; });
}

using ScriptAnswer = std::function<void(std::optional<nlohmann::json>)>;

// Runs a script in the page; `answer` gets its value, or nothing when it failed.
void evaluate(WebKitWebView* view, const std::string& script, ScriptAnswer answer) {
    webkit_web_view_evaluate_javascript(
        view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            const std::unique_ptr<ScriptAnswer> answer(static_cast<ScriptAnswer*>(data));
            std::optional<nlohmann::json> value;
            if (JSCValue* js = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr)) {
                if (char* json = jsc_value_to_json(js, 0)) {
                    value = nlohmann::json::parse(json);
                    g_free(json);
                }
                g_object_unref(js);
            }
            (*answer)(std::move(value));
        },
        new ScriptAnswer(std::move(answer)));
}

// The script's value, the loop running meanwhile; nothing when it failed or did not come in time.
std::optional<nlohmann::json> evaluate_now(WebKitWebView* view, const std::string& script) {
    struct Outcome {
        bool arrived = false;
        std::optional<nlohmann::json> value;
    };
    // Shared with the answer, which may come after this gave up.
    const auto outcome = std::make_shared<Outcome>();
    evaluate(view, script, [outcome](std::optional<nlohmann::json> value) {
        outcome->arrived = true;
        outcome->value = std::move(value);
    });
    if (!run_loop_until([&] { return outcome->arrived; })) {
        return std::nullopt;
    }
    return outcome->value;
}

const std::thread::id kLoopThread = std::this_thread::get_id();

// One shell for the whole run, never torn down, as in the program: an event still waiting in the
// loop names its window registry.
ShellState& shell() {
    static ShellState* const state = [] {
        if (!gtk_init_check(nullptr, nullptr)) {
            return static_cast<ShellState*>(nullptr);
        }
        auto made = std::make_unique<ShellState>(build_application_context());
        made->web_context = make_web_context(made->context.files).value();
        return made.release();
    }();
    if (state == nullptr) {
        throw std::runtime_error("cannot open the display");
    }
    return *state;
}

// How often each event was acknowledged, and how many acknowledgements came off the loop's thread.
struct Acknowledgements {
    explicit Acknowledgements(std::size_t events) : counts(events) {}

    // The acknowledgement of one event; it keeps the counts, as it may come after the test.
    static std::function<void()> of_event(const std::shared_ptr<Acknowledgements>& acknowledgements,
                                          std::size_t index) {
        return [acknowledgements, index] {
            ++acknowledgements->counts[index];
            if (std::this_thread::get_id() != kLoopThread) {
                ++acknowledgements->off_the_loop;
            }
        };
    }
    bool each_at_least_once() const {
        return std::ranges::all_of(counts, [](const std::atomic<int>& count) { return count.load() > 0; });
    }
    std::vector<int> snapshot() const {
        std::vector<int> values;
        for (const auto& count : counts) {
            values.push_back(count.load());
        }
        return values;
    }

    std::vector<std::atomic<int>> counts;
    std::atomic<int> off_the_loop{0};
};

class EventDelivery : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_THROW(shell()); }
    void TearDown() override { close_windows(); }

    static void close_windows() {
        for (const auto& label : shell().windows.labels()) {
            gtk_widget_destroy(GTK_WIDGET(shell().windows.find(label)->gtk_window()));
        }
        drain_loop();
    }

    // A window on `page` ("" for none of ours); with a page, once its script has started.
    static ShellWindow* open(const std::string& label, const std::string& page) {
        WindowConfig config;
        config.label = label;
        config.page = page;
        ShellWindow& window = open_window(shell(), config);
        if (page.empty()) {
            return &window;
        }
        const auto deadline = Clock::now() + kWait;
        while (Clock::now() < deadline) {
            if (evaluate_now(window.view(), "document.getElementById('status')?.textContent") == "ready") {
                return &window;
            }
            run_loop_until([until = Clock::now() + kPagePollInterval] { return Clock::now() >= until; });
        }
        ADD_FAILURE() << "the test page did not start in " << label;
        return nullptr;
    }
};

TEST_F(EventDelivery, EachEventIsAcknowledgedOnceByTheLoopWhereverItGoes) {
    struct Case {
        const char* where;
        std::optional<std::string> page;  // of the one window; nothing: no window
        bool closed_before_delivery;
        const char* event;
        bool acknowledged_at_once;  // before the loop has run
    };
    const Case cases[] = {
        {"a page of ours", "/index.html", false, "test-delivery", false},
        {"no window", std::nullopt, false, "test-delivery", false},
        {"a window without a page of ours", "", false, "test-delivery", false},
        {"a window closed before delivery", "/index.html", true, "test-delivery", false},
        {"a name no page may get", "/index.html", false, "bad name", true},
    };
    constexpr std::size_t kEvents = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ShellWindow* window = nullptr;
        if (c.page) {
            window = open("delivery", *c.page);
            ASSERT_NE(window, nullptr);
        }
        const auto acknowledged = std::make_shared<Acknowledgements>(kEvents);
        std::jthread([&] {
            for (std::size_t i = 0; i < kEvents; ++i) {
                shell().emitter->emit_then(c.event, std::to_string(i), Acknowledgements::of_event(acknowledged, i));
            }
        }).join();
        EXPECT_EQ(acknowledged->snapshot(), std::vector<int>(kEvents, c.acknowledged_at_once ? 1 : 0))
            << "while the events wait for the loop";
        if (c.closed_before_delivery) {
            gtk_widget_destroy(GTK_WIDGET(window->gtk_window()));
        }
        EXPECT_TRUE(run_loop_until([&] { return acknowledged->each_at_least_once(); }));
        drain_loop();
        EXPECT_EQ(acknowledged->snapshot(), std::vector<int>(kEvents, 1));
        close_windows();
    }
}

// Waits, the loop running, until the script's value in the page is true.
bool wait_for_page(WebKitWebView* view, const std::string& script) {
    const auto deadline = Clock::now() + kWait;
    while (Clock::now() < deadline) {
        if (evaluate_now(view, script) == true) {
            return true;
        }
        run_loop_until([until = Clock::now() + kPagePollInterval] { return Clock::now() >= until; });
    }
    return false;
}

// A listener that keeps the bytes of each event and holds it, as a terminal does until it has
// written them, until the page lets go.
constexpr const char* kHoldingListener = R"(
    window.got = []; window.held = [];
    shellTest.shell.listen('test-bytes', bytes => {
        got.push(Array.from(bytes));
        return new Promise(written => held.push(written));
    });
    true)";

TEST_F(EventDelivery, BytesCountAsWrittenOnceEveryPageHasWrittenThemOrIsGone) {
    enum class Then { page_writes, window_closes, page_loads_again, nothing };
    struct Case {
        const char* where;
        std::vector<bool> holding;  // per window on the test page: whether its listener holds the bytes
        Then then;                   // what lets the held ones go
    };
    const Case cases[] = {
        {"a page that writes them", {true}, Then::page_writes},
        {"a page whose window closes", {true}, Then::window_closes},
        {"a page that loads again", {true}, Then::page_loads_again},
        {"a page that does not listen", {false}, Then::nothing},
        {"a page that writes them beside one that does not listen", {false, true}, Then::page_writes},
    };
    constexpr std::size_t kEvents = 5;
    // Every byte value, then the event's number.
    std::vector<std::vector<uint8_t>> sent(kEvents);
    for (std::size_t i = 0; i < kEvents; ++i) {
        for (int value = 0; value < 256; ++value) {
            sent[i].push_back(static_cast<uint8_t>(value));
        }
        sent[i].push_back(static_cast<uint8_t>(i));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        std::vector<ShellWindow*> holders;
        std::vector<ShellWindow*> windows;
        for (std::size_t w = 0; w < c.holding.size(); ++w) {
            ShellWindow* window = open("bytes-" + std::to_string(w), "/index.html");
            ASSERT_NE(window, nullptr);
            windows.push_back(window);
            if (c.holding[w]) {
                ASSERT_TRUE(evaluate_now(window->view(), kHoldingListener) == true);
                holders.push_back(window);
            }
        }
        const auto written = std::make_shared<Acknowledgements>(kEvents);
        std::jthread([&] {
            for (std::size_t i = 0; i < kEvents; ++i) {
                shell().emitter->emit_bytes("test-bytes", sent[i], Acknowledgements::of_event(written, i));
            }
        }).join();
        if (c.then == Then::nothing) {
            EXPECT_TRUE(run_loop_until([&] { return written->each_at_least_once(); }));
        }
        for (ShellWindow* holder : holders) {
            ASSERT_TRUE(wait_for_page(holder->view(), "got.length === " + std::to_string(kEvents)));
            const auto got = evaluate_now(holder->view(), "got");
            ASSERT_TRUE(got.has_value());
            EXPECT_TRUE(*got == nlohmann::json(sent));
        }
        drain_loop();
        if (c.then != Then::nothing) {
            EXPECT_EQ(written->snapshot(), std::vector<int>(kEvents, 0)) << "while a page holds them";
        }
        for (ShellWindow* holder : holders) {
            switch (c.then) {
                case Then::page_writes:
                    EXPECT_TRUE(evaluate_now(holder->view(), "held.forEach(written => written()); true") == true);
                    break;
                case Then::window_closes:
                    gtk_widget_destroy(GTK_WIDGET(holder->gtk_window()));
                    break;
                case Then::page_loads_again:
                    webkit_web_view_reload(holder->view());
                    break;
                case Then::nothing:
                    break;
            }
        }
        EXPECT_TRUE(run_loop_until([&] { return written->each_at_least_once(); }));
        drain_loop();
        EXPECT_EQ(written->snapshot(), std::vector<int>(kEvents, 1));
        EXPECT_EQ(written->off_the_loop.load(), 0);
        close_windows();
    }
}

// Counts the bytes events that reach the page at all, by name, listened to or not; and the
// JSON event "test-mark", which comes after every earlier event.
constexpr const char* kCountingPage = R"(
    window.seen = {}; window.marked = false;
    window.addEventListener('termwick-shell-event', e => {
        if (e.detail.bytes !== undefined) seen[e.detail.name] = (seen[e.detail.name] ?? 0) + 1;
        if (e.detail.name === 'test-mark') marked = true;
    });
    true)";

TEST_F(EventDelivery, BytesGoOnlyToPagesThatAskedForTheirName) {
    struct Case {
        const char* where;
        const char* asks;  // the script by which the page asks, if at all
        bool reloads;      // the page loads again after asking
        int expected_named;
        int expected_other;
    };
    const Case cases[] = {
        {"a page that never asked", "true", false, 0, 0},
        {"a page with a listener of the name", "shellTest.shell.listen('test-bytes', () => {}); true", false, 5, 0},
        {"a page that asked for a prefix", "window.webkit.messageHandlers.ipc.postMessage({listen: 'test-'}); true",
         false, 5, 5},
        {"a page that asked, then loaded again", "shellTest.shell.listen('test-bytes', () => {}); true", true, 0, 0},
    };
    constexpr int kEvents = 5;
    const std::vector<uint8_t> bytes = {0, 1, 2, 255};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ShellWindow* window = open("asking", "/index.html");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(evaluate_now(window->view(), c.asks) == true);
        if (c.reloads) {
            ASSERT_TRUE(evaluate_now(window->view(), "window.beforeReload = true") == true);
            webkit_web_view_reload(window->view());
            ASSERT_TRUE(wait_for_page(window->view(),
                                      "!window.beforeReload && document.getElementById('status')?.textContent === 'ready'"));
        }
        ASSERT_TRUE(evaluate_now(window->view(), kCountingPage) == true);
        const auto written = std::make_shared<Acknowledgements>(2 * kEvents);
        std::jthread([&] {
            for (int i = 0; i < kEvents; ++i) {
                shell().emitter->emit_bytes("test-bytes", bytes, Acknowledgements::of_event(written, i));
                shell().emitter->emit_bytes("test-other", bytes, Acknowledgements::of_event(written, kEvents + i));
            }
            shell().emitter->emit("test-mark", "null");
        }).join();
        EXPECT_TRUE(run_loop_until([&] { return written->each_at_least_once(); }));
        ASSERT_TRUE(wait_for_page(window->view(), "marked"));
        EXPECT_EQ(evaluate_now(window->view(), "seen['test-bytes'] ?? 0"), c.expected_named);
        EXPECT_EQ(evaluate_now(window->view(), "seen['test-other'] ?? 0"), c.expected_other);
        close_windows();
    }
}

// Payloads each a kind of text the script literal must carry unchanged.
std::vector<nlohmann::json> payload_table() {
    nlohmann::json bytes = nlohmann::json::array();
    constexpr int kReadBufferBytes = 65'536;  // the output reader's largest event
    for (int i = 0; i < kReadBufferBytes; ++i) {
        bytes.push_back(i % 256);
    }
    return {
        bytes,
        1234567890,
        "plain words",
        "\u00e9 \u00df \u65e5\u672c\u8a9e \U0001F600",
        "\"quoted\" \\back\\slash\\ \\\" 'single' \\u0041",
        "line\u2028separator paragraph\u2029separator",
        std::string("tab\t newline\n return\r nul") + '\0' + "\x01\x1f\x7f",
        "</script><!-- ${not a template} `ticks` -->",
        {{"text", "\"\\\u2028\u00e9"}, {"list", {nullptr, true, -1.5}}},
        "",
    };
}

// What to print of a payload that differs: its start.
std::string head(const nlohmann::json& value) {
    constexpr std::size_t kShown = 120;  // characters
    return value.dump().substr(0, kShown);
}

TEST_F(EventDelivery, EventsFromSeveralThreadsReachEveryPageWholeAndInEachThreadsOrder) {
    constexpr std::size_t kThreads = 4;
    constexpr std::size_t kRounds = 4;
    const std::vector<std::string> labels = {"first", "second"};
    for (const auto& label : labels) {
        ShellWindow* window = open(label, "/index.html");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(evaluate_now(window->view(), "for (let t = 0; t < " + std::to_string(kThreads) +
                                                     "; ++t) shellTest.record('test-order-' + t); true"));
    }
    const auto values = payload_table();
    const std::size_t per_thread = kRounds * values.size();

    // After the k-th acknowledgement each page must already hold k events: each asks the pages then.
    struct Probes {
        std::mutex mutex;
        std::size_t acknowledged = 0;
        std::vector<std::pair<std::size_t, nlohmann::json>> answers;  // (k, the page's event count)
    };
    const auto probes = std::make_shared<Probes>();
    const auto acknowledged = std::make_shared<Acknowledgements>(kThreads * per_thread);
    auto acknowledge_and_probe = [&](std::size_t index) {
        return [probes, labels, count = Acknowledgements::of_event(acknowledged, index)] {
            count();
            if (std::this_thread::get_id() != kLoopThread) {
                return;  // counted as off the loop; the pages cannot be asked from here
            }
            const std::size_t k = ++probes->acknowledged;
            for (const auto& label : labels) {
                if (ShellWindow* window = shell().windows.find(label)) {
                    evaluate(window->view(), "shellTest.received.length", [probes, k](std::optional<nlohmann::json> n) {
                        std::lock_guard lock(probes->mutex);
                        probes->answers.emplace_back(k, n.value_or(nullptr));
                    });
                }
            }
        };
    };

    std::latch start(1);
    {
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                start.wait();
                for (std::size_t i = 0; i < per_thread; ++i) {
                    shell().emitter->emit_then("test-order-" + std::to_string(t), values[i % values.size()].dump(),
                                               acknowledge_and_probe(t * per_thread + i));
                }
            });
        }
        start.count_down();
        const std::size_t probes_expected = kThreads * per_thread * labels.size();
        EXPECT_TRUE(run_loop_until([&] {
            std::lock_guard lock(probes->mutex);
            return acknowledged->each_at_least_once() && probes->answers.size() >= probes_expected;
        }));
    }
    drain_loop();
    EXPECT_EQ(acknowledged->snapshot(), std::vector<int>(kThreads * per_thread, 1));
    EXPECT_EQ(acknowledged->off_the_loop.load(), 0) << "events for pages are acknowledged by the loop";
    {
        std::lock_guard lock(probes->mutex);
        const auto early = std::ranges::find_if(probes->answers, [](const auto& answer) {
            return !answer.second.is_number() || answer.second.template get<std::size_t>() < answer.first;
        });
        EXPECT_TRUE(early == probes->answers.end())
            << "acknowledgement " << early->first << " came when a page held " << early->second << " events";
    }

    for (const auto& label : labels) {
        SCOPED_TRACE(label);
        const auto received = evaluate_now(shell().windows.find(label)->view(), "shellTest.received");
        ASSERT_TRUE(received && received->is_array());
        std::vector<std::vector<nlohmann::json>> by_thread(kThreads);
        for (const auto& event : *received) {
            const std::string name = event.at("name");
            by_thread.at(std::stoul(name.substr(name.rfind('-') + 1))).push_back(event.at("payload"));
        }
        for (std::size_t t = 0; t < kThreads; ++t) {
            ASSERT_EQ(by_thread[t].size(), per_thread) << "thread " << t;
            for (std::size_t i = 0; i < per_thread; ++i) {
                const auto& expected = values[i % values.size()];
                ASSERT_TRUE(by_thread[t][i] == expected)
                    << "thread " << t << ", event " << i << ": " << head(by_thread[t][i]) << " for " << head(expected);
            }
        }
    }
}

}  // namespace
}  // namespace termwick
