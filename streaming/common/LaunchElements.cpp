/*
 * Splits a GStreamer launch text into its element names, each listed once in order of appearance,
 * and looks each name up in the registry to tell which have no factory.
 */
#include "LaunchElements.h"

#include <gst/gst.h>

#include <cctype>

std::vector<std::string> ElementsOf(const std::string& launchText)
{
    std::vector<std::string> names;
    size_t i = 0;
    while (i < launchText.size()) {
        while (i < launchText.size() && (isspace(static_cast<unsigned char>(launchText[i])) || launchText[i] == '!'))
            ++i;
        size_t end = i;
        while (end < launchText.size() && !isspace(static_cast<unsigned char>(launchText[end])) &&
               launchText[end] != '!')
            ++end;
        const std::string word = launchText.substr(i, end - i);
        i = end;
        // Words with one of these characters are properties, caps or pad references: "queue !
        // x264enc tune=4 ! queue" gives queue and x264enc.
        if (word.empty() || word.find_first_of("=/.,()") != std::string::npos)
            continue;
        bool seen = false;
        for (const std::string& n : names)
            seen = seen || n == word;
        if (!seen)
            names.push_back(word);
    }
    return names;
}

std::vector<std::string> MissingElements(const std::string& launchText)
{
    std::vector<std::string> absent;
    for (const std::string& name : ElementsOf(launchText)) {
        // A found factory comes with a reference of its own, which has to be given back.
        GstElementFactory* factory = gst_element_factory_find(name.c_str());
        if (factory == nullptr)
            absent.push_back(name);
        else
            gst_object_unref(factory);
    }
    return absent;
}
