#pragma once

#include "tests/core/platform/TempTree.h"

#include <gtest/gtest.h>

#include <string>

// A test over a temporary folder tree: files are written through `root` and named by Path().
class FileTreeTest : public ::testing::Test
{
protected:
    std::string Path(const std::string& name) const { return tree.Path() + name; }

    testing_tree::TempTree tree;
    testing_tree::Folder root = tree.Root();
};
