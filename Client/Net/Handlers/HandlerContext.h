#pragma once
// What the category handlers work on: the game state, the pending requests, the current chat
// line and the application's side of the session (login result, account value, the message
// window). The application owns one and hands it to its category handler table.
#include "Client/Net/Handlers/ChatLine.h"

#include <cstdint>

class CCharacter;
class CGameStateTask;
class CLocalPlayer;
class CPendingRequests;
class CPlayerCharacter;

// The application's side; without one every call does nothing and every question answers no.
class IMessageHandlerHost
{
public:
    virtual void SetLoginResult(int /*failed*/, int /*code*/) {}
    virtual void SetAccountValue(int /*value*/) {}
    // Reply 2/4 took the player into the world: the session's login state moves from 2 to 3.
    virtual void SetInWorld(int /*on*/) {}
    // The UI manager holds its message window (whispers are shown only then).
    virtual bool HasMessageWindow() { return false; }
    // Opens a message box with the text on the UI manager's message window.
    virtual void ShowMessageWindowBox(const wchar_t* /*text*/) {}
    // The UI manager holds its in-game screen (the HUD): friend invitations are shown only then.
    virtual bool HasInGameScreen() { return false; }
    // Shows the text of a result code as an error, with the kind its text table gives.
    virtual void ShowResultText(int /*code*/) {}

protected:
    ~IMessageHandlerHost() = default;
};

// The head of a received record as the dispatch passes it.
struct S_RECEIVED
{
    int eventType;
    int category;
    int id;
    int status;
};

struct S_HANDLER_CONTEXT
{
    CGameStateTask* pGameState = nullptr;
    CPendingRequests* pPending = nullptr;
    IMessageHandlerHost* pHost = nullptr;
    S_CHAT_LINE chatLine;

    IMessageHandlerHost& Host() const;
    // The own actor as a character, a player character or the local player; null without one.
    CCharacter* OwnCharacter() const;
    CPlayerCharacter* OwnPlayerCharacter() const;
    CLocalPlayer* OwnLocalPlayer() const;
    // Completes the pending request of the serial with the result (nothing without a store).
    void Complete(uint16_t serial, int32_t result) const;
};
