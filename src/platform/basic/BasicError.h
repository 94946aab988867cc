#pragma once
// A run-time error as the programs report it: a number from the classic BASIC
// run-time catalogue (6 Overflow, 13 Type mismatch, 53 File not found, ...) and
// a description. Every layer throws this one type; core::Guard logs it.
#include <QString>
#include <QByteArray>
#include <exception>

namespace platform {

namespace err {
inline constexpr long InvalidProcedureCall = 5;
inline constexpr long Overflow = 6;
inline constexpr long OutOfMemory = 7;
inline constexpr long SubscriptOutOfRange = 9;
inline constexpr long TypeMismatch = 13;
inline constexpr long InternalError = 51;
inline constexpr long BadFileNameOrNumber = 52;
inline constexpr long FileNotFound = 53;
inline constexpr long FileAlreadyExists = 58;
inline constexpr long DiskFull = 61;
inline constexpr long PermissionDenied = 70;
inline constexpr long PathFileAccessError = 75;
inline constexpr long PathNotFound = 76;
inline constexpr long ObjectVariableNotSet = 91;
inline constexpr long InvalidUseOfNull = 94;
inline constexpr long InvalidPropertyValue = 380;
// Any database failure (the description says what kind).
inline constexpr long DbFail = -2147467259;
}  // namespace err

// The catalogue's description of a number ("Overflow"); "Application-defined or
// object-defined error" for numbers it does not list.
QString DefaultDescription(long number);

class BasicError : public std::exception {
 public:
  explicit BasicError(long number, QString description = {});
  long number() const { return number_; }
  const QString& description() const { return description_; }
  // "number '  description", the text an error log entry carries.
  QString text() const;
  const char* what() const noexcept override { return what_.constData(); }

 private:
  long number_;
  QString description_;
  QByteArray what_;
};

[[noreturn]] void Raise(long number, const QString& description = {});

}  // namespace platform
