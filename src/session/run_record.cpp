/*
 * Converts run records to one-line JSON objects and back. Each kind is named by its "record" key,
 * and Fields lists a kind's keys once for both directions: RecordLine passes it a callback that
 * writes each value, Read one that looks each key up and converts it. ParseRecordLine chooses the
 * kind from the name and yields nothing for text that is no JSON object, an unknown name, or any
 * listed key missing or of the wrong type.
 */
#include "session/run_record.h"

#include <nlohmann/json.hpp>

namespace robotenv {

namespace {

using nlohmann::json;

// Each record's name, the value of its "record" key.
template <class R> constexpr const char* kName = nullptr;
template <> constexpr const char* kName<ListeningRecord> = "listening";
template <> constexpr const char* kName<SettingsRecord> = "settings";
template <> constexpr const char* kName<ConnectionRecord> = "connection";
template <> constexpr const char* kName<LoginRecord> = "login";
template <> constexpr const char* kName<ConnectionEndRecord> = "connection_end";
template <> constexpr const char* kName<ErrorRecord> = "script_error";
template <> constexpr const char* kName<VerdictRecord> = "verdict";
template <> constexpr const char* kName<EndRecord> = "end";
constexpr const char* kCheckBegun = "check_begun";
constexpr const char* kCheckEnded = "check_ended";

// Writes a record's fields into `j` or reads them out of it, one list for
// both ways.
template <class J, class R, class F> void Fields(J& j, R& r, F field) {
    using T = std::remove_const_t<R>;
    // Only the branch matching the record's type is compiled for it, so each kind's keys appear
    // once and in one order for writing and reading.
    if constexpr (std::is_same_v<T, ListeningRecord>) {
        field(j, "address", r.address);
        field(j, "port", r.port);
    } else if constexpr (std::is_same_v<T, SettingsRecord>) {
        field(j, "flood", r.flood);
        field(j, "net", r.net);
        field(j, "seed", r.seed);
    } else if constexpr (std::is_same_v<T, ConnectionRecord>) {
        field(j, "address", r.address);
    } else if constexpr (std::is_same_v<T, LoginRecord>) {
        field(j, "name", r.name);
    } else if constexpr (std::is_same_v<T, ConnectionEndRecord>) {
        field(j, "reason", r.reason);
    } else if constexpr (std::is_same_v<T, CheckRecord>) {
        field(j, "id", r.id);
        field(j, "file", r.file);
        field(j, "line", r.line);
        field(j, "command", r.command);
        field(j, "text", r.text);
        field(j, "timeout_ms", r.timeoutMs);
        // A begun check ends its keys here; ParseRecordLine sets ended from the name before
        // reading, so a check_begun line need not hold the outcome keys and a check_ended one
        // must.
        if (!r.ended)
            return;
        field(j, "passed", r.passed);
        field(j, "outcome", r.outcome);
        field(j, "message", r.message);
        field(j, "took_ms", r.tookMs);
        field(j, "last_lines", r.lastLines);
        field(j, "unended_text", r.unendedText);
    } else if constexpr (std::is_same_v<T, ErrorRecord>) {
        field(j, "file", r.file);
        field(j, "line", r.line);
        field(j, "words", r.words);
        field(j, "message", r.message);
    } else if constexpr (std::is_same_v<T, VerdictRecord>) {
        field(j, "checks", r.checks);
        field(j, "passed", r.passed);
        field(j, "failed", r.failed);
        field(j, "script_errors", r.scriptErrors);
        field(j, "ended_by", r.endedBy);
        field(j, "failure", r.failure);
    } else if constexpr (std::is_same_v<T, EndRecord>) {
        field(j, "status", r.status);
    }
}

// CheckRecord has no kName of its own (it stays nullptr); its name depends on whether it has
// ended.
template <class R> const char* NameOf(const R& r) {
    if constexpr (std::is_same_v<R, CheckRecord>)
        return r.ended ? kCheckEnded : kCheckBegun;
    else
        return kName<R>;
}

// The record is filled in place and moved into the variant only if every listed key was found and
// converted; extra keys are ignored. Fields keeps calling after a failure, which only keeps whole
// false.
template <class R> std::optional<RunRecord> Read(const json& j, R r) {
    bool whole = true;
    Fields(j, r, [&whole](const json& from, const char* key, auto& value) {
        const auto at = from.find(key);
        if (at == from.end()) {
            whole = false;
            return;
        }
        try {
            at->get_to(value);
        } catch (const json::exception&) {
            whole = false;
        }
    });
    if (!whole)
        return std::nullopt;
    return RunRecord(std::move(r));
}

} // namespace

std::string RecordLine(const RunRecord& record) {
    return std::visit(
        [](const auto& r) {
            json j = {{"record", NameOf(r)}};
            Fields(j, r, [](json& to, const char* key, const auto& value) { to[key] = value; });
            // Bytes that are no UTF-8 (a bot may send any) are replaced, not
            // refused.
            return j.dump(-1, ' ', false, json::error_handler_t::replace);
        },
        record);
}

std::optional<RunRecord> ParseRecordLine(std::string_view line) {
    // With exceptions off, invalid text parses to a discarded value, which is no object and is
    // refused below.
    const json j = json::parse(line, nullptr, false);
    if (!j.is_object() || !j.contains("record") || !j["record"].is_string())
        return std::nullopt;
    const std::string name = j["record"];
    if (name == kCheckBegun || name == kCheckEnded) {
        CheckRecord check;
        check.ended = name == kCheckEnded;
        return Read(j, std::move(check));
    }
    std::optional<RunRecord> found;
    // The names are distinct, so at most one call reads; a kind whose read fails leaves found
    // empty. For example {"record":"login"} without "name" gives nullopt.
    const auto tryKind = [&](auto r) {
        if (!found && name == kName<decltype(r)>)
            found = Read(j, std::move(r));
    };
    tryKind(ListeningRecord{});
    tryKind(SettingsRecord{});
    tryKind(ConnectionRecord{});
    tryKind(LoginRecord{});
    tryKind(ConnectionEndRecord{});
    tryKind(ErrorRecord{});
    tryKind(VerdictRecord{});
    tryKind(EndRecord{});
    return found;
}

} // namespace robotenv
