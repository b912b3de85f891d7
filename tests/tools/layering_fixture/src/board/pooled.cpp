// Starts work on thread pools: the global one, or workPool() where its address is passed first.
void prepare() {
    QThreadPool::globalInstance()->start([] {});
    auto a = QtConcurrent::run([] { return 1; });
    auto b = QtConcurrent::run(&workPool(), [] { return 1; });
    auto c = QtConcurrent::blockingMapped<QList<int>>(
        &workPool(), list, [](int v) { return v; });
    auto d = QtConcurrent::mapped(list, [](int v) { return v; });
}
