/*
 * Checks a password through PAM. The name and password are converted to UTF-8, and a conversation
 * callback answers PAM's prompts with the password. The account check runs only after
 * authentication succeeds. Every PAM failure is reported as ERROR_LOGON_FAILURE.
 */
#include "user_logon.h"

#include <security/pam_appl.h>

#include <cstdlib>
#include <cstring>

#include "last_error.h"
#include "secret.h"
#include "text.h"

namespace platform {

namespace {

constexpr const char* kPamService = "sorvane";

// Answers every prompt with the password; other messages get no answer.
int Conversation(int count, const pam_message** messages, pam_response** responses, void* data) {
    if (count <= 0)
        return PAM_CONV_ERR;
    // calloc leaves each resp null, so messages that are not prompts go back without an answer.
    // PAM takes ownership of the array.
    auto* replies = static_cast<pam_response*>(
        std::calloc(static_cast<std::size_t>(count), sizeof(pam_response)));
    if (!replies)
        return PAM_BUF_ERR;
    const auto* password = static_cast<const std::string*>(data);
    for (int i = 0; i < count; ++i) {
        const int style = messages[i]->msg_style;
        if (style == PAM_PROMPT_ECHO_OFF || style == PAM_PROMPT_ECHO_ON)
            replies[i].resp = strdup(password->c_str());  // PAM frees and wipes it
    }
    *responses = replies;
    return PAM_SUCCESS;
}

}  // namespace

DWORD CheckUserPassword(const std::wstring& name, const std::wstring& password) {
    std::string secret = ToUtf8(password);
    const std::string user = ToUtf8(name);
    pam_conv conversation{Conversation, &secret};
    pam_handle_t* handle = nullptr;
    int r = pam_start(kPamService, user.c_str(), &conversation, &handle);
    if (r == PAM_SUCCESS) {
        r = pam_authenticate(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
        if (r == PAM_SUCCESS)
            r = pam_acct_mgmt(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    }
    if (handle)
        pam_end(handle, r);
    // Wiped only after pam_end, because until then the conversation may still read secret through
    // its pointer.
    Wipe(secret);
    if (r == PAM_SUCCESS)
        return ERROR_SUCCESS;
    SetLastError(ERROR_LOGON_FAILURE);
    return ERROR_LOGON_FAILURE;
}

}  // namespace platform
