#pragma once

#include "remote/Transports.h"

#include <QString>
#include <QStringList>
#include <memory>

// A server inside the test process: a folder on disk is the server's root,
// and every transport made by transports() lists, downloads and dates its
// files. It answers at once, in name order, and only fails or waits when
// told to, so that tests of the fetch cycle need neither a network nor the
// wall clock. The transports themselves are tested against the real servers.
//
// Safe to drive from the test's thread while a fetch thread uses a
// transport; the transports keep the shared state alive, so a fetch that
// outlives the server object fails instead of touching freed memory.
class TFolderServer
{
public:
    explicit TFolderServer(const QString& root);
    // Goes away: a call waiting in hold() fails.
    ~TFolderServer();
    TFolderServer(const TFolderServer&) = delete;
    TFolderServer& operator=(const TFolderServer&) = delete;

    // For TFtpManager, TRetrievalCore and TFetchScheduler; any thread.
    TransportFactory transports() const;

    // Up again after goAway(): connecting works as before.
    void comeBack();
    // Nobody listens any more: connecting fails as refused, and every call of
    // a connection made before fails too, also one waiting in hold().
    void goAway();
    // Downloads of these names (in any directory) fail; empty: none.
    void refuse(const QStringList& names);
    // The key shown at every connect; a login that expects another one is
    // rejected before it is sent.
    void presentKey(const QString& key);
    // Every call from now on waits until release() or goAway().
    void hold();
    void release();
    // Calls waiting in hold() right now.
    int waiting() const;
    // Blocks until that many calls wait in hold(); false if they have not
    // after a minute (a broken test, not a slow one).
    bool awaitWaiting(int calls) const;
    // Connects that got as far as the login, refused keys not counted.
    int logins() const;

    struct State; // shared with the transports

private:
    std::shared_ptr<State> fState;
};
