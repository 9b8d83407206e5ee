X = RND * 2
