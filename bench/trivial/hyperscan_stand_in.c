/* A library by the name of hyperscan's that has none of its calls: found first on the library
 * path, it makes a run behave as on a system without hyperscan. */
int orrindel_hyperscan_stand_in(void) {
    return 0;
}
