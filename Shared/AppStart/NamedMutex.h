#pragma once
// The single-instance guard: a named mutex held for the whole run, and the test for a running
// instance (which brings that instance's window forward).

class CNamedMutex {
public:
    CNamedMutex() = default;
    virtual ~CNamedMutex();
    CNamedMutex(const CNamedMutex&) = delete;
    CNamedMutex& operator=(const CNamedMutex&) = delete;

    // Creates (or opens) the mutex, not owned; 1 when a handle was returned.
    int Create(const char* name);
    // 0 when no handle is held, else the result of closing it.
    int Close();
    bool IsHeld() const { return m_hMutex != nullptr; }
    // True when the last Create found the mutex already there: another instance created it
    // between the running-instance test and this Create.
    bool AlreadyExisted() const { return m_bAlreadyExisted; }

private:
    void* m_hMutex = nullptr;
    bool m_bAlreadyExisted = false;
};

// 1 when a mutex of that name exists. A top-level window of the class (when given and found)
// is then restored if minimised and its last active pop-up made the foreground window.
int FindRunningInstance(const char* mutexName, const char* windowClassName);
