# Gives a fuzzer's CTest run a fresh copy of its seed corpus: empties WORK and copies SEEDS into it.
# cmake -DSEEDS=<folder> -DWORK=<folder> -P FreshCorpus.cmake
file(REMOVE_RECURSE ${WORK})
file(COPY ${SEEDS}/ DESTINATION ${WORK})
