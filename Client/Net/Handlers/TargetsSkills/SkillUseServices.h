#pragma once
// What the skill use handling asks of the skill windows: a changed code flag changes which skills
// the skill window's lists count, so their cells and total are refreshed. The program installs
// the skill-slot controller's answer; the default has no window to refresh.
class ISkillUseServices {
public:
    virtual ~ISkillUseServices() = default;

    virtual void RefreshCodeBindings() {}
};

ISkillUseServices& GetSkillUseServices();
// Installs the services (null puts the default back); returns what was installed before.
ISkillUseServices* SetSkillUseServices(ISkillUseServices* services);
