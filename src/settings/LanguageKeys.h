#pragma once

#include <array>
#include <string_view>

// A key the program looks up in the language table, with the placeholders its callers fill in.
struct TLanguageKey
{
    std::string_view Key;
    std::string_view Placeholders = {}; // blank-separated
};

// Every key the program looks up; each shipped language file must hold all of them. Append new keys.
inline constexpr auto kLanguageKeys = std::to_array<TLanguageKey>({
    // skinned button hints, in button order
    {"but_request"},
    {"but_ignore"},
    {"but_private"},
    {"but_connect"},
    {"but_disconnect"},
    {"but_sleep"},
    {"but_createchannel"},
    {"but_changechannel"},
    {"but_delchannel"},
    {"but_postmessage"},
    {"but_quit"},
    {"but_options"},
    {"but_plugins"},
    {"but_whisper"},
    {"but_shout"},
    {"but_think"},
    {"but_minimize"},
    // chat notices
    {"msg_connecting"},
    {"msg_connected", "%address"},
    {"msg_disconnect"},
    {"msg_requestto", "%name"},
    {"msg_requestfrom", "%name"},
    {"msg_privateto", "%name %message"},
    {"msg_privatefrom", "%name %message"},
    // user list
    {"usr_2"},
    {"sts_normal"},
    {"sts_grayed"},
    {"sts_away"},
    {"sts_na"},
    {"sts_dnd"},
    {"sts_private"},
    {"sts_sleep"},
    // options panel
    {"optlst_chat"},
    {"optlst_font"},
    {"optlst_events"},
    {"optlst_msgs"},
    {"optlst_skins"},
    {"optlst_plugins"},
    {"optlst_online"},
    {"optlst_about"},
    {"optcht_address"},
    {"optcht_nick"},
    {"optcht_avatar"},
    {"optcht_searchserver"},
    {"optcht_editlist"},
    {"optcht_language"},
    {"optfnt_basic"},
    {"optfnt_whisper"},
    {"optfnt_think"},
    {"optfnt_shout"},
    {"optfnt_private"},
    {"optfnt_request"},
    {"optfnt_system"},
    {"optevt_enter"},
    {"optevt_exit"},
    {"optevt_request"},
    {"optevt_message"},
    {"optevt_private"},
    {"optevt_link"},
    {"optevt_blink"},
    {"optevt_disk"},
    {"optevt_speaker"},
    {"optevt_wave"},
    {"optevt_ontop"},
    {"optmsg_enter"},
    {"optmsg_exit"},
    {"optskn_set"},
    {"optpgi_options"},
    // dialogs and small windows
    {"wndsf_caption"},
    {"wndsc_caption"},
    {"wndsa_caption"},
    {"wndsl_caption"},
    {"wndls_caption"},
    {"wndls_label"},
    {"sysbut_ok"},
    {"sysbut_cancel"},
    {"sysbut_add"},
    {"sysbut_delete"},
    {"sysbut_clear"},
    {"sysbut_up"},
    {"sysbut_down"},
    // tray menu, in menu order
    {"tray_open"},
    {"tray_options"},
    {"tray_about"},
    {"tray_exit"},
    {"msg_hotkeybusy", "%key"},
    {"optcht_hotkey"},
    {"optevt_desktop"},
    // accessible names of the main window's views
    {"acc_chat"},
    {"acc_users"},
    {"acc_message"},
});
