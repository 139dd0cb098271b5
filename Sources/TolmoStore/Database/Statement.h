#pragma once

#include "TolmoStore/Database/DatabaseValue.h"
#include "TolmoStore/Database/Row.h"

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

struct sqlite3_stmt;

namespace tolmo {

class Connection;

// One prepared statement. Values only ever reach SQL through bound parameters; the SQL text is the
// program's own. The tables it reads and writes (foreign-key actions included) are recorded when SQLite
// compiles it, so that observations learn what a query read and what a transaction changed.
class Statement {
public:
    Statement(Connection& connection, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameter `index` counts from 1. Accepts integers (bool as 0/1), floating point, text, Blob,
    // nullptr/nullopt, std::optional of those and DatabaseValue.
    template <typename T> void bind(int index, const T& value) {
        if constexpr (std::is_same_v<T, std::nullptr_t> || std::is_same_v<T, std::nullopt_t>)
            bindNull(index);
        else if constexpr (std::is_integral_v<T>)
            bindInteger(index, static_cast<std::int64_t>(value));
        else if constexpr (std::is_floating_point_v<T>)
            bindReal(index, static_cast<double>(value));
        else if constexpr (std::is_convertible_v<const T&, std::string_view>)
            bindText(index, value);
        else if constexpr (std::is_same_v<T, Blob>)
            bindBlob(index, value);
        else if constexpr (std::is_same_v<T, DatabaseValue>)
            bindValue(index, value);
        else if constexpr (IsOptional<T>::value) {
            if (value)
                bind(index, *value);
            else
                bindNull(index);
        } else
            static_assert(!sizeof(T), "no binding of this type to a parameter");
    }

    // Binds the arguments to parameters 1, 2, ... in order; their number must match the statement's.
    template <typename... A> void bindAll(const A&... arguments) {
        requireParameterCount(sizeof...(A));
        int index = 0;
        (bind(++index, arguments), ...);
    }
    void bindAll(const Arguments& arguments);

    // Binds the arguments, runs to the end and resets: one run of a statement kept for many (bulk inserts).
    template <typename... A> void execute(const A&... arguments) {
        bindAll(arguments...);
        try {
            while (step()) {
            }
        } catch (...) {
            reset();
            throw;
        }
        reset();
    }

    // Runs to the next row: true when a row is ready, false when done. Throws DatabaseError.
    bool step();
    Row row() const { return Row(statement_); }
    // Ends the run and clears the bindings, so that a later run starts afresh.
    void reset();

private:
    friend class Connection;
    // Compiles the first statement of `sql` and reports how many bytes of the text it took (a script).
    Statement(Connection& connection, std::string_view sql, std::size_t& consumed);
    void compile(std::size_t* consumed);

    template <typename T> struct IsOptional : std::false_type {};
    template <typename T> struct IsOptional<std::optional<T>> : std::true_type {};

    void bindNull(int index);
    void bindInteger(int index, std::int64_t value);
    void bindReal(int index, double value);
    void bindText(int index, std::string_view value);
    void bindBlob(int index, const Blob& value);
    void bindValue(int index, const DatabaseValue& value);
    void check(int resultCode) const;
    void requireParameterCount(std::size_t count) const;

    Connection& connection_;
    sqlite3_stmt* statement_ = nullptr;
    std::string sql_;
    TableSet readTables_;
    TableSet writtenTables_;
    TableSet schemaTables_;        // dropped or altered
    bool running_ = false;         // stepped since the last reset
    bool inUse_ = false;           // lent out by the connection's cache
    std::uint64_t recordedIn_ = 0; // the change generation its written tables were last recorded in
};

} // namespace tolmo
