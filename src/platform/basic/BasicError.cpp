/*
 * Maps run-time error numbers to their catalogue descriptions and builds the BasicError that Raise
 * throws. The constructor falls back to the catalogue text when no description is given and keeps
 * the UTF-8 of text() in the error, so what() points into memory that lives as long as the error.
 */
#include "platform/basic/BasicError.h"

namespace platform {

QString DefaultDescription(long number) {
  switch (number) {
    case err::InvalidProcedureCall: return QStringLiteral("Invalid procedure call or argument");
    case err::Overflow: return QStringLiteral("Overflow");
    case err::OutOfMemory: return QStringLiteral("Out of memory");
    case err::SubscriptOutOfRange: return QStringLiteral("Subscript out of range");
    case err::TypeMismatch: return QStringLiteral("Type mismatch");
    case err::InternalError: return QStringLiteral("Internal error");
    case err::BadFileNameOrNumber: return QStringLiteral("Bad file name or number");
    case err::FileNotFound: return QStringLiteral("File not found");
    case err::FileAlreadyExists: return QStringLiteral("File already exists");
    case err::DiskFull: return QStringLiteral("Disk full");
    case err::PermissionDenied: return QStringLiteral("Permission denied");
    case err::PathFileAccessError: return QStringLiteral("Path/File access error");
    case err::PathNotFound: return QStringLiteral("Path not found");
    case err::ObjectVariableNotSet: return QStringLiteral("Object variable or With block variable not set");
    case err::InvalidUseOfNull: return QStringLiteral("Invalid use of Null");
    case err::InvalidPropertyValue: return QStringLiteral("Invalid property value");
    case err::DbFail: return QStringLiteral("Unspecified error");
    // Every number not listed above gets this text.
    default: return QStringLiteral("Application-defined or object-defined error");
  }
}

BasicError::BasicError(long number, QString description)
    : number_(number), description_(description.isEmpty() ? DefaultDescription(number) : std::move(description)) {
  // Filled after number_ and description_, which text() reads; for 6 it is "6 '  Overflow".
  what_ = text().toUtf8();
}

QString BasicError::text() const { return QString::number(number_) + QStringLiteral(" '  ") + description_; }

// Always throws, and an omitted description goes through the constructor's fallback.
void Raise(long number, const QString& description) { throw BasicError(number, description); }

}  // namespace platform
