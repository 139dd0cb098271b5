#pragma once

#include "TolmoStore/Database/Connection.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Row operations of a record type whose first column is its row id `id`. The type gives its `tableName`,
// its `columnNames` ("id" first), `columnValues()` in that order and `static R decode(const Row&)`. The SQL
// is made from those names only; values always go through parameters.
namespace tolmo::RecordRows {

namespace detail {

// Appends rather than `"..." + std::string(...)`, which g++ 12 warns about wrongly at -O2 (-Wrestrict).
inline std::string text(std::initializer_list<std::string_view> parts) {
    std::string result;
    for (std::string_view part : parts)
        result += part;
    return result;
}

template <typename R> std::string columnList(std::size_t from) {
    std::string list;
    for (std::size_t i = from; i < R::columnNames.size(); ++i) {
        if (!list.empty())
            list += ", ";
        list += '"';
        list += R::columnNames[i];
        list += '"';
    }
    return list;
}

template <typename R> const std::string& insertSQL() {
    static const std::string sql = [] {
        std::string parameters;
        for (std::size_t i = 1; i < R::columnNames.size(); ++i)
            parameters += i == 1 ? "?" : ", ?";
        return text(
            {"INSERT INTO \"", R::tableName, "\" (", columnList<R>(1), ") VALUES (", parameters, ")"});
    }();
    return sql;
}

template <typename R> const std::string& updateSQL() {
    static const std::string sql = [] {
        std::string assignments;
        for (std::size_t i = 1; i < R::columnNames.size(); ++i) {
            if (!assignments.empty())
                assignments += ", ";
            assignments += text({"\"", R::columnNames[i], "\" = ?"});
        }
        return text({"UPDATE \"", R::tableName, "\" SET ", assignments, " WHERE id = ?"});
    }();
    return sql;
}

} // namespace detail

// "SELECT * FROM <table> " followed by `rest` (the program's own WHERE / ORDER BY text with parameters).
template <typename R>
std::vector<R> fetchAll(Connection& connection, std::string_view rest = {}, const Arguments& arguments = {}) {
    std::string sql = detail::text({"SELECT * FROM \"", R::tableName, "\"", rest.empty() ? "" : " ", rest});
    return connection.fetchAll(
        sql, [](const Row& row) { return R::decode(row); }, arguments);
}

template <typename R> std::optional<R> fetchOne(Connection& connection, std::int64_t id) {
    static const std::string sql = detail::text({"SELECT * FROM \"", R::tableName, "\" WHERE id = ?"});
    return connection.fetchOne(
        sql, [](const Row& row) { return R::decode(row); }, id);
}

// Inserts every column but the id and sets `record.id` to the new row id.
template <typename R> void insert(Connection& connection, R& record) {
    Arguments values = record.columnValues();
    values.erase(values.begin());
    connection.execute(detail::insertSQL<R>(), values);
    record.id = connection.lastInsertedRowID();
}

// Writes every column of the row with the record's id; false when no such row.
template <typename R> bool update(Connection& connection, const R& record) {
    Arguments values = record.columnValues();
    values.push_back(values.front());
    values.erase(values.begin());
    connection.execute(detail::updateSQL<R>(), values);
    return connection.changes() > 0;
}

template <typename R> bool deleteOne(Connection& connection, std::int64_t id) {
    static const std::string sql = detail::text({"DELETE FROM \"", R::tableName, "\" WHERE id = ?"});
    connection.execute(sql, id);
    return connection.changes() > 0;
}

} // namespace tolmo::RecordRows
