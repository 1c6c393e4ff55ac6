// SPDX-License-Identifier: MIT
// The program's recovery session, shared by its recordings and its offers: the lock, the names
// of its files, and the one thread that writes them all, in the order they were asked for.
#pragma once

#include <QByteArray>
#include <QString>

#include "host/recovery/recovery.h"

namespace quorvel {

class DocumentRecording;

inline constexpr char kRecoverySuffix[] = ".recovery";
inline constexpr char kLockSuffix[] = ".lock";

// A new file name for a document of this session; empty before the session started.
QString NewRecoveryFile();
// The session a recovery file's name belongs to.
QString SessionOf(const QString& file_name);
// True for this session and for sessions whose program still runs.
bool SessionLive(const QString& session);

void Register(DocumentRecording* recording);
void Unregister(DocumentRecording* recording);

// Writes on the session's thread, in order. A failure is reported once until a write succeeds
// again, and the recording of that file starts anew with its whole text.
// document's text is raw read by reader, there.
void PostWholeFile(const QString& file, RecoveredDocument document, QString raw,
                   DocumentRecording::TextReader reader);
void PostAppend(const QString& file, QByteArray bytes);
void PostRemove(const QString& file);

}  // namespace quorvel
