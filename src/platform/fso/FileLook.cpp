/*
 * Checks whether a file exists as AsideWork keyed by "file:" plus the path, and gives the answer
 * to the asker as a FileAnswer; when the work is refused, it checks on the calling thread instead.
 */
#include "platform/fso/FileLook.h"

#include <memory>

#include "platform/aside/AsideWork.h"
#include "platform/fso/Fso.h"

namespace platform {

void LookAtFile(QObject* asker, const QString& path, int limitMs, std::function<void(FileAnswer)> answer) {
  auto there = std::make_shared<bool>(false);
  const AsideWork look([there, path] { *there = fso().FileExists(path); }, QStringLiteral("file:") + path,
                       AsideWork::Limit::WholeWork, there);
  const bool here = look.refused();
  if (here) *there = fso().FileExists(path);
  auto kept = std::static_pointer_cast<bool>(look.result());
  look.Then(asker, limitMs, [kept, here, answer = std::move(answer)](bool ended) {
    // A look done here always answers, even if the limit passed.
    answer(!ended && !here ? FileAnswer::NoAnswer : *kept ? FileAnswer::There : FileAnswer::Missing);
  });
}

}  // namespace platform
