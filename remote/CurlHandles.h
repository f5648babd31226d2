/*
 * Gives unique_ptr owners to libcurl easy handles, slists and libcurl-allocated strings. Each
 * deleter calls the matching libcurl release function.
 */
#pragma once

#include <curl/curl.h>
#include <memory>

struct CurlEasyDeleter
{
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasyPtr = std::unique_ptr<CURL, CurlEasyDeleter>;

struct CurlListDeleter
{
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlListPtr = std::unique_ptr<curl_slist, CurlListDeleter>;

struct CurlStringDeleter
{
    void operator()(char* text) const { curl_free(text); }
};
using CurlStringPtr = std::unique_ptr<char, CurlStringDeleter>;
