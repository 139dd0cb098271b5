#pragma once

namespace tolmo {

class BodyExport;
class Connection;
class Migrator;

// The schema of "mail.sqlite", one migration per version. Each runs inside the migrator's transaction.
namespace MailMigrations {

void v1(Connection& connection); // accounts, folders, one message row per copy, bodies in the database
void v2(Connection& connection); // calendars, events, task lists, tasks
// One message per account and identity with its copies as placements; bodies moved into the mail tree by
// `exporter`. Without one (the in-memory database), stored bodies fail the migration.
void v3(Connection& connection, BodyExport* exporter);
void v4(Connection& connection); // accounts with SMTP settings; sending identities
void v5(Connection& connection); // the server's MAILBOXID of each folder
// The server's arrival date of each message, which its cache window is judged by; unknown for the messages
// stored before.
void v6(Connection& connection);

// "v1" to "v6", in order.
void registerAll(Migrator& migrator, BodyExport* exporter);

} // namespace MailMigrations
} // namespace tolmo
