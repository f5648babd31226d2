/*
 * Gives each libssh and SFTP handle type a unique_ptr whose deleter is the matching free call, so
 * handles are released on every return and throw. The session deleter disconnects before freeing;
 * file and directory deleters close the remote handle.
 */
#pragma once

#include <libssh/libssh.h>
#include <libssh/sftp.h>
#include <memory>

struct SshSessionDeleter
{
    void operator()(ssh_session session) const
    {
        ssh_disconnect(session);
        ssh_free(session);
    }
};
using SshSessionPtr = std::unique_ptr<ssh_session_struct, SshSessionDeleter>;

struct SftpSessionDeleter
{
    void operator()(sftp_session sftp) const { sftp_free(sftp); }
};
using SftpSessionPtr = std::unique_ptr<sftp_session_struct, SftpSessionDeleter>;

struct SftpFileDeleter
{
    void operator()(sftp_file file) const { sftp_close(file); }
};
using SftpFilePtr = std::unique_ptr<sftp_file_struct, SftpFileDeleter>;

struct SftpDirDeleter
{
    void operator()(sftp_dir dir) const { sftp_closedir(dir); }
};
using SftpDirPtr = std::unique_ptr<sftp_dir_struct, SftpDirDeleter>;

struct SftpAttributesDeleter
{
    void operator()(sftp_attributes attributes) const { sftp_attributes_free(attributes); }
};
using SftpAttributesPtr = std::unique_ptr<sftp_attributes_struct, SftpAttributesDeleter>;

struct SshKeyDeleter
{
    void operator()(ssh_key key) const { ssh_key_free(key); }
};
using SshKeyPtr = std::unique_ptr<ssh_key_struct, SshKeyDeleter>;

struct SshHashDeleter
{
    /* ssh_clean_pubkey_hash takes the pointer's address; the deleter passes its own copy, so the
       unique_ptr is not touched. */
    void operator()(unsigned char* hash) const { ssh_clean_pubkey_hash(&hash); }
};
using SshHashPtr = std::unique_ptr<unsigned char, SshHashDeleter>;

struct SshCharDeleter
{
    void operator()(char* text) const { ssh_string_free_char(text); }
};
using SshCharPtr = std::unique_ptr<char, SshCharDeleter>;
