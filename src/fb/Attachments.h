#pragma once
// Who else works in a database, as the engine's monitoring tables tell: the
// users' attachments other than the connection asking, each told by its user,
// its program and process, and its workstation ("SYSDBA, nardex (1234) depuis
// le poste 10.0.0.2").
#include <QString>

namespace fb {

class Query;

// The four columns a SELECT takes from MON$ATTACHMENTS aliased `alias`, in the
// order AttachmentWho reads them.
QString AttachmentWhoColumns(const QString& alias);
// The condition that keeps the users' attachments other than this one.
QString OtherUserAttachments(const QString& alias);
// The attachment told from the four columns read at `first`.
QString AttachmentWho(Query& q, int first);

} // namespace fb
